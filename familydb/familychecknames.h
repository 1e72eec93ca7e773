#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The form in which names that differ only by letter case, accents or blanks are one: case folded,
// accents dropped, runs of blanks as one, no blanks around.
std::string NameKey(std::string_view utf8);

using NameId = std::uint32_t;
constexpr NameId NoName = UINT32_MAX;

// Every distinct name text of a family, each stored once in one block of UTF-8: a family of a million
// people names some five million relatives, and a QString apiece would not fit the memory the check may use.
class NameTable
{
public:
    NameId intern(std::string_view utf8);
    std::string_view text(NameId id) const;
    QString qtext(NameId id) const;
    std::size_t size() const noexcept { return m_offsets.size() - 1; }
    // Frees the lookup once every name is in; ids and texts stay.
    void freeLookup();

    // Groups of ids whose names have the same NameKey but differ as texts, each group in id order.
    std::vector<std::vector<NameId>> alikeGroups();

private:
    void grow();

    std::string m_arena;
    std::vector<std::uint32_t> m_offsets{0};
    std::vector<std::uint32_t> m_hashes;
    // Open addressing: id + 1, 0 for a free place.
    std::vector<std::uint32_t> m_lookup;
};
