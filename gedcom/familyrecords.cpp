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

FamilyFileReader::FamilyFileReader(const QString& path) : m_db(Database::OpenDatabase(path))
{
    // One read transaction for every pass instead of one per step; it writes nothing.
    m_db->Execute("BEGIN");
    m_rs = m_db->OpenRecordset(QStringLiteral("Individual"));
}

FamilyFileReader::~FamilyFileReader() = default;

void FamilyFileReader::scan(const std::function<void(const IndividualRecord&)>& each) const
{
    for (m_rs->MoveFirst(); !m_rs->Eof(); m_rs->MoveNext())
        each(readCurrent(*m_rs));
}

std::vector<IndividualRecord> ReadFamilyFile(const QString& path, Progress* progress)
{
    const FamilyFileReader reader(path);
    std::vector<IndividualRecord> records;
    if (progress) progress->begin(QStringLiteral("Reading the family file"), 0);
    reader.scan([&](const IndividualRecord& r) {
        records.push_back(r);
        Advance(progress, static_cast<long long>(records.size()));
    });
    if (progress) progress->end();
    return records;
}

struct FamilyFileWriter::State {
    // Released after the file is closed, so that SQLite's own locks stay as they are.
    FamilyFileLock lock;
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    std::optional<NamedPositions> positions;
    bool open = false;
};

FamilyFileWriter::FamilyFileWriter(const QString& path)
    : m_state(new State{LockFamilyFile(path), Database::OpenDatabase(path), nullptr, std::nullopt, false})
{
    m_state->rs = m_state->db->OpenRecordset(QStringLiteral("Individual"));
    // The lock keeps other writers out from here on, so the count still holds inside the transaction.
    if (const long long held = m_state->rs->RecordCount(); held > 0)
        throw EngineError(0, QStringLiteral("%1 already holds %2 individuals; import only into a family file "
                                            "without individuals, such as a copy of Quendata.mdb")
                                 .arg(path)
                                 .arg(held));
    m_state->positions.emplace(*m_state->rs);
    m_state->db->BeginTrans();
    m_state->open = true;
}

FamilyFileWriter::~FamilyFileWriter()
{
    if (!m_state || !m_state->open) return;
    try {
        m_state->db->Rollback();
    } catch (...) {
        // The transaction ends with the connection anyway.
    }
}

void FamilyFileWriter::add(const IndividualRecord& record)
{
    addRecord(*m_state->rs, *m_state->positions, record);
    ++m_written;
}

void FamilyFileWriter::commit()
{
    m_state->db->CommitTrans();
    m_state->open = false;
}

void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records, Progress* progress)
{
    FamilyFileWriter writer(path);
    if (progress)
        progress->begin(QStringLiteral("Writing the family file"), static_cast<long long>(records.size()));
    for (const IndividualRecord& r : records) {
        writer.add(r);
        Advance(progress, writer.written());
    }
    writer.commit();
    if (progress) progress->end();
}
