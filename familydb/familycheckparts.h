#pragma once

// What the check's reading and its wording share.

#include "familycheck.h"

namespace checkparts
{

constexpr std::uint32_t Male = 1;
constexpr std::uint32_t Female = 2;
constexpr std::uint32_t SexUnreadable = 3;
// Dates are held as yyyymmdd, so adding years is adding multiples of 10000.
constexpr std::uint32_t Years = 10000;
constexpr int SpouseCapacity = SpouseSlots.capacity();
constexpr int ChildCapacity = ChildSlots.capacity();
constexpr int SiblingCapacity = SiblingSlots.capacity();

inline std::uint32_t dateNumber(QDate date)
{
    return static_cast<std::uint32_t>(date.year()) * Years + static_cast<std::uint32_t>(date.month()) * 100 +
           static_cast<std::uint32_t>(date.day());
}

// A date held as yyyymmdd, as the record view shows it.
QString dateText(std::uint32_t date);
// A date field as yyyymmdd, 0 when it holds no date. Stored dates are ISO text; anything else goes
// through the date test.
std::uint32_t dateOf(std::optional<std::string_view> text);
// A date held as yyyymmdd as it is stored: ISO text, Null for none.
FieldValue isoOrNull(std::uint32_t date);

} // namespace checkparts

// The helpers of the pass over the records are inline: in a position-independent library the
// compiler calls, rather than inlines, a function it is not told it may inline.
inline bool FamilyCheck::blank(NameId name) const
{
    return m_blank[name];
}

inline const FamilyCheck::Spouse* FamilyCheck::spouses(const Record& r) const
{
    return reinterpret_cast<const Spouse*>(m_relatives.data() + r.relativesBegin);
}

inline const NameId* FamilyCheck::children(const Record& r) const
{
    return m_relatives.data() + r.relativesBegin + 3 * r.spouses;
}

inline const NameId* FamilyCheck::siblings(const Record& r) const
{
    return children(r) + r.children;
}

inline bool FamilyCheck::lists(const NameId* begin, int count, NameId name) const
{
    return std::find(begin, begin + count, name) != begin + count;
}

inline const FamilyCheck::Spouse* FamilyCheck::spouseEntry(const Record& r, NameId name) const
{
    const Spouse* s = spouses(r);
    for (int i = 0; i < r.spouses; ++i) {
        if (s[i].name == name) return s + i;
    }
    return nullptr;
}
