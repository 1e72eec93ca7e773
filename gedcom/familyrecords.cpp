#include "familyrecords.h"

#include "errors.h"
#include "filelock.h"
#include "progress.h"
#include "relations.h"

bool operator==(const IndividualRecord::Spouse& a, const IndividualRecord::Spouse& b)
{
    return a.name == b.name && a.start == b.start && a.end == b.end;
}

namespace
{

IndividualRecord readCurrent(const Recordset& rs)
{
    IndividualRecord r;
    r.name = rs.Value(QStringLiteral("Name")).value_or(QString());
    r.sex = rs.Value(QStringLiteral("Sex"));
    r.birthDay = rs.Value(QStringLiteral("BirthDay"));
    r.bornPlace = rs.Value(QStringLiteral("BornPlace"));
    r.deathDay = rs.Value(QStringLiteral("DeathDay"));
    r.deadPlace = rs.Value(QStringLiteral("DeadPlace"));
    r.remark = rs.Value(QStringLiteral("Remark"));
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
        const char* const names[] = {"Name",     "Sex",       "BirthDay", "BornPlace",
                                     "DeathDay", "DeadPlace", "Remark"};
        for (int k = 0; k < 7; ++k)
            at[k] = rs.Position(QString::fromLatin1(names[k]));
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

std::vector<IndividualRecord> ReadFamilyFile(const QString& path, Progress* progress)
{
    const auto db = Database::OpenDatabase(path);
    // One read transaction for the whole pass instead of one per step; it writes nothing, so a
    // read-only file exports too.
    db->Execute("BEGIN");
    const auto rs = db->OpenRecordset(QStringLiteral("Individual"));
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
    const auto rs = db->OpenRecordset(QStringLiteral("Individual"));
    db->BeginTrans();
    try {
        if (const long long held = rs->RecordCount(); held > 0)
            throw EngineError(
                0, QStringLiteral("%1 already holds %2 individuals; import only into a family file "
                                  "without individuals, such as a copy of Quendata.mdb")
                       .arg(path)
                       .arg(held));
        if (progress)
            progress->begin(QStringLiteral("Writing the family file"),
                            static_cast<long long>(records.size()));
        long long done = 0;
        const NamedPositions positions(*rs);
        for (const IndividualRecord& r : records) {
            addRecord(*rs, positions, r);
            Advance(progress, ++done);
        }
        db->CommitTrans();
        if (progress) progress->end();
    } catch (...) {
        db->Rollback();
        if (progress) progress->end();
        throw;
    }
}
