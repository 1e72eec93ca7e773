/*
 * Makes random but repeatable writes to the open family file. A caller picks a kind with
 * chooseWriteKind and hands it to makeWrite, which moves to a random record where the kind needs
 * one and then writes through the shared IndividualSet and the relation functions. Every choice
 * comes from the one generator passed down, so adding, dropping or reordering a draw changes all
 * the writes that follow for a given seed.
 */
#include "writes.h"

#include "family.h"
#include "relations.h"

#include <QStringList>
#include <array>
#include <iterator>

namespace
{

// Gives 0 to below - 1; below must be at least 1, or the distribution has no valid range.
int draw(std::mt19937& rng, int below)
{
    return std::uniform_int_distribution<int>(0, below - 1)(rng);
}

// Joins one to three pieces, each followed by a blank, and ends with a number, as in "Smith a\b
// 417". The number keeps the text from ending in a blank and makes repeated names rare.
QString text(std::mt19937& rng)
{
    static const QString pieces[] = {QStringLiteral("Smith"),
                                     QStringLiteral("O'Neil"),
                                     QStringLiteral("100%_"),
                                     QString::fromUtf8("Zoë \xF0\x9F\x98\x80"),
                                     QString::fromUtf8("\xD7\xA9\xD7\x9C"),
                                     QStringLiteral("a\\b"),
                                     QString(300, QLatin1Char('x'))};
    QString t;
    for (int n = draw(rng, 3) + 1; n > 0; --n)
        t += pieces[draw(rng, static_cast<int>(std::size(pieces)))] + QLatin1Char(' ');
    return t + QString::number(draw(rng, 100000));
}

// Days stop at 28 so that the date exists in every month; years run from 1800 to 2019.
QString date(std::mt19937& rng)
{
    return QStringLiteral("%1/%2/%3")
        .arg(draw(rng, 12) + 1, 2, 10, QLatin1Char('0'))
        .arg(draw(rng, 28) + 1, 2, 10, QLatin1Char('0'))
        .arg(1800 + draw(rng, 220));
}

// The list may be empty, which makes the caller save a relation with no entries.
QStringList names(std::mt19937& rng, int most)
{
    QStringList list;
    for (int n = draw(rng, most + 1); n > 0; --n)
        list << text(rng);
    return list;
}

// Makes a record drawn from the file's own names current.
void goToSomeone(std::mt19937& rng)
{
    // Needs a record in the file, as an empty name list would leave draw nothing to choose from.
    IndividualSet->MoveFirst();
    const QStringList all = GetAllNames();
    FindIndividual(all[draw(rng, all.size())]);
}

void writeField(std::mt19937& rng)
{
    // Position 0, the Name, is left out because that column may not be Null, while a value here
    // can be.
    static const int positions[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int position = positions[draw(rng, static_cast<int>(std::size(positions)))];
    FieldValue value;
    // The two date positions get a date each time; the others stay Null for one draw in five.
    if (position == 2 || position == 4)
        value = date(rng);
    else if (draw(rng, 5) > 0)
        value = text(rng);
    IndividualSet->Edit();
    IndividualSet->SetValue(position, value);
    IndividualSet->Update();
}

void writeSlots(std::mt19937& rng)
{
    ListsFake lists;
    switch (draw(rng, 4)) {
    case 0:
        lists.siblings = names(rng, 15);
        SaveSiblings(lists);
        return;
    case 1:
        lists.children = names(rng, 15);
        SaveChildren(lists);
        return;
    case 2:
        lists.spouses = names(rng, 5);
        // Each spouse gets one period at the same index, with a start and, about half the time, an
        // end.
        for (int i = 0; i < lists.spouses.size(); ++i)
            lists.dates << PeriodText(date(rng), draw(rng, 2) ? FieldValue(date(rng)) : std::nullopt);
        SaveSpouses(lists);
        return;
    default:
        break;
    }
    // Reached only when the draw was 3: one existing entry's index is drawn for compaction. A
    // relation with no entries falls back to a field write, so the call still writes something.
    const Relation relation =
        std::array{Relation::Siblings, Relation::Children, Relation::Spouses}[draw(rng, 3)];
    const int count = ReadRelation(*IndividualSet, relation).size();
    if (count > 0)
        CompactRelationSlots(relation, draw(rng, count));
    else
        writeField(rng);
}

} // namespace

const char* writeKindName(WriteKind kind)
{
    switch (kind) {
    case WriteKind::Field:
        return "field write";
    case WriteKind::Slot:
        return "slot write";
    case WriteKind::Create:
        return "create";
    case WriteKind::Delete:
        return "delete";
    case WriteKind::DeleteAll:
        break;
    }
    return "delete all";
}

WriteKind chooseWriteKind(std::mt19937& rng)
{
    // The other kinds need a record to work on, so an empty file can only be given a new one.
    if (IndividualSet->RecordCount() == 0) return WriteKind::Create;
    // The limits are cumulative over 0 to 99: a roll of 64 is a slot write, 65 a create, and only
    // 98 and 99 delete everything.
    const int roll = draw(rng, 100);
    if (roll < 35) return WriteKind::Field;
    if (roll < 65) return WriteKind::Slot;
    if (roll < 88) return WriteKind::Create;
    if (roll < 98) return WriteKind::Delete;
    return WriteKind::DeleteAll;
}

void makeWrite(WriteKind kind, std::mt19937& rng)
{
    switch (kind) {
    case WriteKind::Create:
        CreateIndividual(text(rng));
        return;
    case WriteKind::DeleteAll:
        DeleteAllRecords();
        return;
    case WriteKind::Field:
    case WriteKind::Slot:
    case WriteKind::Delete:
        break;
    }
    // The remaining kinds act on the current record, so one has to be chosen first.
    goToSomeone(rng);
    if (kind == WriteKind::Field)
        writeField(rng);
    else if (kind == WriteKind::Slot)
        writeSlots(rng);
    else
        IndividualSet->Delete();
}
