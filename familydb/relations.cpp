/*
 * Converts between the fixed slots of an individual's record and the lists and period texts shown
 * for it. The readers take values from the recordset they are given, while the writers work on the
 * shared IndividualSet, which needs a current record. Each writer fills one pending edit and ends
 * in a single Update, so its slots reach the file together or not at all. Saving a list never
 * clears the slots beyond its end, so a removed entry leaves the file through
 * CompactRelationSlots.
 */
#include "relations.h"

#include "calendar.h"
#include "family.h"

#include <array>

namespace
{

// One edit of the current record: entry i of the list into slot base+i, slots past the list untouched.
void saveEntries(Relation relation, const QStringList& entries)
{
    const int base = slotRange(relation).base;
    IndividualSet->Edit();
    for (int i = 0; i < entries.size(); ++i)
        IndividualSet->SetValue(base + i, entries[i]);
    IndividualSet->Update();
}

} // namespace

QString PeriodText(const FieldValue& start, const FieldValue& end)
{
    const bool hasStart = IsDate(start);
    const bool hasEnd = IsDate(end);
    if (!hasStart && !hasEnd) return QString();
    // 14 is the 4 blanks between the dates plus the 10 characters of the missing one, so a lone
    // date stays in its own half. Without the padding, a lone date would be read back as both
    // start and end.
    const QString blanks14(14, QLatin1Char(' '));
    if (hasStart && hasEnd) return FormatDate(*start) + QString(4, QLatin1Char(' ')) + FormatDate(*end);
    if (hasStart) return FormatDate(*start) + blanks14;
    return blanks14 + FormatDate(*end);
}

std::optional<QDate> PeriodStart(const QString& periodText)
{
    return ParseDate(periodText.left(10));
}

std::optional<QDate> PeriodEnd(const QString& periodText)
{
    return ParseDate(periodText.right(10));
}

QStringList ReadParents(const Recordset& rs)
{
    const FieldValue father = rs.Value(FatherPosition);
    const FieldValue mother = rs.Value(MotherPosition);
    if (!father && !mother) return {};
    // Both places are filled even when one parent is Null, so the mother is at index 1 whenever
    // the list is not empty.
    return {father.value_or(QString()), mother.value_or(QString())};
}

QStringList ReadRelation(const Recordset& rs, Relation relation)
{
    const SlotRange range = slotRange(relation);
    QStringList entries;
    for (int slot = range.base; slot <= range.last; ++slot) {
        const FieldValue value = rs.Value(slot);
        // Only Null ends the list; an empty text counts as an entry, which keeps entry i matched
        // to slot base+i.
        if (!value) break;
        entries << *value;
    }
    return entries;
}

QStringList ReadPeriods(const Recordset& rs, int spouseCount)
{
    QStringList periods;
    for (int i = 0; i < spouseCount; ++i)
        periods << PeriodText(rs.Value(periodStartPosition(i)), rs.Value(periodEndPosition(i)));
    return periods;
}

void SaveSiblings(const RelationLists& lists)
{
    saveEntries(Relation::Siblings, lists.siblingEntries());
}

void SaveChildren(const RelationLists& lists)
{
    saveEntries(Relation::Children, lists.childEntries());
}

void SaveSpouses(const RelationLists& lists)
{
    const QStringList spouses = lists.spouseEntries();
    const QStringList dates = lists.dateEntries();
    IndividualSet->Edit();
    for (int i = 0; i < spouses.size(); ++i) {
        IndividualSet->SetValue(SpouseSlots.base + i, spouses[i]);
        // A half that is no date is stored as Null, so a date the user took out does not come back.
        const QString period = i < dates.size() ? dates[i] : QString();
        IndividualSet->SetDate(periodStartPosition(i), PeriodStart(period));
        IndividualSet->SetDate(periodEndPosition(i), PeriodEnd(period));
    }
    IndividualSet->Update();
}

void CompactRelationSlots(Relation relation, int index)
{
    const SlotRange range = slotRange(relation);
    const bool spouses = relation == Relation::Spouses;
    const int s = range.base + index;
    // The period fields of the spouse in slot k, which move and clear with their spouse.
    const auto periodsOf = [&](int k) {
        return std::array{periodStartPosition(k - range.base), periodEndPosition(k - range.base)};
    };
    const auto clearSlot = [&](int k) {
        IndividualSet->SetValue(k, std::nullopt);
        if (spouses) {
            for (const int p : periodsOf(k))
                IndividualSet->SetValue(p, std::nullopt);
        }
    };
    IndividualSet->Edit();
    // A sole entry is cleared together with its periods, with nothing to move up.
    if (s == range.base && !IndividualSet->Value(range.base + 1)) {
        clearSlot(s);
    } else if (s == range.last) {
        clearSlot(s);
    } else {
        // Value reads the pending edit, so the loop sees its own changes. With A, B, C in slots 0
        // to 2 and index 1, slot 1 takes C, slot 2 takes the Null of slot 3, and the loop ends at
        // slot 3.
        for (int k = s; IndividualSet->Value(k); ++k) {
            // In a full relation the last slot has no successor: k + 1 would lie outside the
            // range.
            if (k == range.last) {
                clearSlot(k);
                break;
            }
            IndividualSet->SetValue(k, IndividualSet->Value(k + 1));
            if (spouses) {
                const auto to = periodsOf(k);
                const auto from = periodsOf(k + 1);
                for (size_t j = 0; j < to.size(); ++j)
                    IndividualSet->SetValue(to[j], IndividualSet->Value(from[j]));
            }
        }
    }
    IndividualSet->Update();
}
