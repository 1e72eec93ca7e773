#pragma once

// The layout of one row of table Individual: where each field sits, by ordinal position counted from 0.
// Plain constants without Qt, so that the file generator of the benchmarks uses them too.
//
// The named fields are read and written by name, so a file may hold the seven of positions 0 to 6 in
// another order; their positions here are those of the shipped empty file (schema.sql). The parents,
// the relation slots and the period fields are addressed by position and sit exactly here in every file.

// The name the GEDCOM import writes for a parent or partner its file does not give: nobody's relative.
inline constexpr char UnknownRelativeName[] = "Unknown";

// The least number of fields of a family file's table: up to the last sibling slot.
constexpr int LayoutFieldCount = 58;

struct NamedField {
    const char* name;
    int position; // in the shipped empty file
};

inline constexpr NamedField NameField{"Name", 0};
inline constexpr NamedField SexField{"Sex", 1};
inline constexpr NamedField BirthDayField{"BirthDay", 2};
inline constexpr NamedField BornPlaceField{"BornPlace", 3};
inline constexpr NamedField DeathDayField{"DeathDay", 4};
inline constexpr NamedField DeadPlaceField{"DeadPlace", 5};
inline constexpr NamedField RemarkField{"Remark", 6};
inline constexpr NamedField FatherField{"Father", 7};
inline constexpr NamedField MotherField{"Mother", 8};
// Every named field; a family file's table must have each of them.
inline constexpr NamedField NamedFields[] = {NameField,      SexField,      BirthDayField,
                                             BornPlaceField, DeathDayField, DeadPlaceField,
                                             RemarkField,    FatherField,   MotherField};

// The parents are the pair Father, Mother, always written together.
constexpr int FatherPosition = FatherField.position;
constexpr int MotherPosition = MotherField.position;
constexpr int ParentCapacity = 2;

enum class Relation { Siblings, Children, Spouses };

// One relation's slots: entry i of its list sits at base + i, at most `capacity` of them.
struct SlotRange {
    int base;
    int last;
    constexpr int capacity() const { return last - base + 1; }
};

inline constexpr SlotRange SpouseSlots{11, 15};
inline constexpr SlotRange ChildSlots{27, 41};
inline constexpr SlotRange SiblingSlots{43, 57};
static_assert(SpouseSlots.capacity() == 5 && ChildSlots.capacity() == 15 && SiblingSlots.capacity() == 15);
static_assert(SiblingSlots.last + 1 == LayoutFieldCount);

constexpr SlotRange slotRange(Relation relation)
{
    switch (relation) {
    case Relation::Siblings:
        return SiblingSlots;
    case Relation::Children:
        return ChildSlots;
    case Relation::Spouses:
        break;
    }
    return SpouseSlots;
}

// The marriage period of spouse entry i (0 to 4): a start and an end date, side by side after the
// spouse slots.
constexpr int FirstPeriodPosition = 16;
constexpr int periodStartPosition(int i)
{
    return FirstPeriodPosition + 2 * i;
}
constexpr int periodEndPosition(int i)
{
    return FirstPeriodPosition + 2 * i + 1;
}
constexpr int LastPeriodPosition = periodEndPosition(SpouseSlots.capacity() - 1);
static_assert(LastPeriodPosition < ChildSlots.base);
