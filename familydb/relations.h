#pragma once

#include "recordlayout.h"
#include "recordset.h"

#include <QString>
#include <QStringList>

// The text of one marriage period: "mm/dd/yyyy    mm/dd/yyyy", a missing date as 14 blanks beside the
// other, the empty text when neither is a date.
QString PeriodText(const FieldValue& start, const FieldValue& end);
// The two halves read back: the dates of the first and the last 10 characters, when they pass the
// date test.
std::optional<QDate> PeriodStart(const QString& periodText);
std::optional<QDate> PeriodEnd(const QString& periodText);

// The reading rule, on the current record: father then mother (none when both are Null; a Null one of
// the pair reads as the empty text); the slots of a relation up to the first Null one and at most its
// capacity; the PeriodText of each spouse read.
QStringList ReadParents(const Recordset& rs);
QStringList ReadRelation(const Recordset& rs, Relation relation);
QStringList ReadPeriods(const Recordset& rs, int spouseCount);

// What the writers read: the main window's relation lists, entry i mirroring slot base+i.
class RelationLists
{
public:
    virtual ~RelationLists() = default;
    virtual QStringList siblingEntries() const = 0;
    virtual QStringList childEntries() const = 0;
    virtual QStringList spouseEntries() const = 0;
    virtual QStringList dateEntries() const = 0;
};

// Each writes its list into the current record's slots in one edit; the record stays current.
void SaveSiblings(const RelationLists& lists);
void SaveChildren(const RelationLists& lists);
void SaveSpouses(const RelationLists& lists);
// Closes the gap left by the entry just removed at index; period fields move with their spouse.
void CompactRelationSlots(Relation relation, int index);
