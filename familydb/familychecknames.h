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
    // The ids of the texts, each text added when new.
    void intern(const std::string_view* texts, NameId* ids, std::size_t count);
    std::string_view text(NameId id) const
    {
        return std::string_view(m_arena).substr(m_offsets[id], m_offsets[id + 1] - m_offsets[id]);
    }
    QString qtext(NameId id) const;
    // The id of the text; NoName when no name is the text. Only until the lookup is freed.
    NameId find(std::string_view utf8) const;
    std::size_t size() const noexcept { return m_offsets.size() - 1; }
    // Frees the lookup once every name is in; ids and texts stay.
    void freeLookup();

    // Groups of ids whose names have the same NameKey but differ as texts, each group in id order.
    std::vector<std::vector<NameId>> alikeGroups();

private:
    void grow();
    NameId intern(std::string_view utf8, std::uint64_t hash);

    std::string m_arena;
    std::vector<std::uint32_t> m_offsets{0};
    // Open addressing: the text's hash in the high half, id + 1 in the low half, 0 for a free place; a
    // probe that meets another name's hash costs no visit to the text.
    std::vector<std::uint64_t> m_lookup;
};
