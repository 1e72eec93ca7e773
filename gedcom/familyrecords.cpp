#include "familyrecords.h"

#include "errors.h"
#include "filelock.h"
#include "progress.h"
#include "recordlayout.h"
#include "relations.h"
#include "transaction.h"

#include <QScopeGuard>

bool operator==(const IndividualRecord::Spouse& a, const IndividualRecord::Spouse& b)
{
    return a.name == b.name && a.start == b.start && a.end == b.end;
}

namespace
{

IndividualRecord readCurrent(const Recordset& rs)
{
    IndividualRecord r;
    r.name = rs.Value(NameField).value_or(QString());
    r.sex = rs.Value(SexField);
    r.birthDay = rs.Value(BirthDayField);
    r.bornPlace = rs.Value(BornPlaceField);
    r.deathDay = rs.Value(DeathDayField);
    r.deadPlace = rs.Value(DeadPlaceField);
    r.remark = rs.Value(RemarkField);
    r.father = rs.Value(FatherPosition);
    r.mother = rs.Value(MotherPosition);
    const QStringList spouses = ReadRelation(rs, Relation::Spouses);
    for (int i = 0; i < spouses.size(); ++i)
        r.spouses.push_back({spouses[i], rs.Value(periodStartPosition(i)), rs.Value(periodEndPosition(i))});
    r.children = ReadRelation(rs, Relation::Children);
    r.siblings = ReadRelation(rs, Relation::Siblings);
    return r;
}

void writeSlots(Recordset& rs, Relation relation, const QStringList& names)
{
    const int base = slotRange(relation).base;
    for (int i = 0; i < names.size(); ++i)
        rs.SetValue(base + i, names[i]);
}

// Where the named fields sit in this file, looked up once for a whole import.
struct NamedPositions {
    explicit NamedPositions(const Recordset& rs)
    {
        const NamedField fields[] = {NameField,     SexField,       BirthDayField, BornPlaceField,
                                     DeathDayField, DeadPlaceField, RemarkField};
        for (int k = 0; k < 7; ++k)
            at[k] = rs.Position(QLatin1String(fields[k].name));
    }
    int at[7];
};

void addRecord(Recordset& rs, const NamedPositions& positions, const IndividualRecord& r)
{
    rs.AddNew();
    rs.SetValue(positions.at[0], r.name);
    const FieldValue* named[] = {&r.sex, &r.birthDay, &r.bornPlace, &r.deathDay, &r.deadPlace, &r.remark};
    for (int k = 0; k < 6; ++k) {
        if (*named[k]) rs.SetValue(positions.at[k + 1], *named[k]);
    }
    if (r.father || r.mother) {
        rs.SetValue(FatherPosition, r.father);
        rs.SetValue(MotherPosition, r.mother);
    }
    QStringList spouses;
    for (int i = 0; i < static_cast<int>(r.spouses.size()); ++i) {
        spouses << r.spouses[i].name;
        if (r.spouses[i].start) rs.SetValue(periodStartPosition(i), r.spouses[i].start);
        if (r.spouses[i].end) rs.SetValue(periodEndPosition(i), r.spouses[i].end);
    }
    writeSlots(rs, Relation::Spouses, spouses);
    writeSlots(rs, Relation::Children, r.children);
    writeSlots(rs, Relation::Siblings, r.siblings);
    rs.Update();
}

} // namespace

FamilyNotEmpty::FamilyNotEmpty(const QString& path, long long held)
    : EngineError(QStringLiteral("%1 already holds %2 individuals; import only into a family file "
                                 "without individuals, such as a copy of Quendata.mdb")
                      .arg(path)
                      .arg(held))
{
}

std::vector<IndividualRecord> ReadFamilyFile(const QString& path, Progress* progress)
{
    const auto db = Database::OpenDatabase(path);
    // One read transaction for the whole pass instead of one per step; it writes nothing, so a
    // read-only file exports too.
    const Transaction read(*db, Transaction::Kind::Read);
    const auto rs = db->OpenRecordset();
    std::vector<IndividualRecord> records;
    const long long total = rs->RecordCount();
    records.reserve(static_cast<size_t>(total));
    if (progress) progress->begin(QStringLiteral("Reading the family file"), total);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        records.push_back(readCurrent(*rs));
        Advance(progress, static_cast<long long>(records.size()));
    }
    if (progress) progress->end();
    return records;
}

void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records, Progress* progress)
{
    // Released after the file is closed, so that SQLite's own locks stay as they are.
    const FamilyFileLock lock = LockFamilyFile(path);
    const auto db = Database::OpenDatabase(path);
    const auto rs = db->OpenRecordset();
    Transaction write(*db);
    if (const long long held = rs->RecordCount(); held > 0) throw FamilyNotEmpty(path, held);
    if (progress)
        progress->begin(QStringLiteral("Writing the family file"), static_cast<long long>(records.size()));
    // The progress ends however the writing ends.
    const auto endProgress = qScopeGuard([progress] {
        if (progress) progress->end();
    });
    long long done = 0;
    const NamedPositions positions(*rs);
    for (const IndividualRecord& r : records) {
        addRecord(*rs, positions, r);
        Advance(progress, ++done);
    }
    write.commit();
}
