#pragma once

#include "errors.h"
#include "recordset.h"
#include "transaction.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// One GEDCOM record as an import read it, kept for the export to write back what the columns of a
// family file cannot hold (table GedcomKept).
struct KeptRecord {
    QString lines;      // GEDCOM lines, level 0 first, as GedcomWriter writes them
    FieldValue partner; // a family's other partner, Null for none
    FieldValue remark;  // an individual's Remark as the import wrote it
    QString added;      // the lines of that remark the import made, one a line
    long long id = 0;   // its place among the kept records, which an export keeps to

    bool operator==(const KeptRecord&) const = default;
};

// One individual as the family file holds it, its relation lists read by the reading rule.
struct IndividualRecord {
    struct Spouse {
        QString name;
        FieldValue start; // ISO dates, or Null
        FieldValue end;
    };
    QString name;
    FieldValue sex, birthDay, bornPlace, deathDay, deadPlace, remark, father, mother;
    std::vector<Spouse> spouses;
    QStringList children;
    QStringList siblings;
    std::vector<KeptRecord> kept; // its own INDI record and families, when the import kept them

    bool operator==(const IndividualRecord&) const = default;
};

bool operator==(const IndividualRecord::Spouse& a, const IndividualRecord::Spouse& b);

// A record's name and links in UTF-8, as QString::toUtf8 gives the text of each field, pointing into
// what was read and valid only while it is given: work that only compares and keeps them (the first pass
// of an export) makes no string of them.
struct RecordLinks {
    struct Spouse {
        QByteArrayView name;
        std::optional<QByteArrayView> start, end;
    };
    QByteArrayView name;
    std::optional<QByteArrayView> sex, father, mother;
    std::vector<Spouse> spouses;
    std::vector<QByteArrayView> children, siblings;
    std::span<const KeptRecord> kept;
};

// The links of a record held as strings, their bytes in the texts given.
void LinksOf(const IndividualRecord& record, std::vector<QByteArray>& texts, RecordLinks& links);

// A record's own fields in UTF-8 (sex, birth, death, remark) with what is kept with it, the same way.
struct RecordFields {
    std::optional<QByteArrayView> sex, birthDay, bornPlace, deathDay, deadPlace, remark;
    std::span<const KeptRecord> kept;
};

void FieldsOf(const IndividualRecord& record, std::vector<QByteArray>& texts, RecordFields& fields);
// The record those fields are of, without its name and links.
IndividualRecord RecordOf(const RecordFields& fields);

// The parts of a record that a scan reads; what it does not read stays empty (Null, no entries). Work
// that needs only some of them reads far less of the file.
enum class RecordPart {
    Name = 0x1,
    Sex = 0x2,
    Events = 0x4,   // the dates and places of birth and death, and the remark
    Parents = 0x8,  // father and mother
    Spouses = 0x10, // spouses with their periods
    Kept = 0x20,    // what an import kept with the record
    ChildrenAndSiblings = 0x40,
};
Q_DECLARE_FLAGS(RecordParts, RecordPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(RecordParts)
inline constexpr RecordParts EveryPart = RecordPart::Name | RecordPart::Sex | RecordPart::Events |
                                         RecordPart::Parents | RecordPart::Spouses |
                                         RecordPart::ChildrenAndSiblings | RecordPart::Kept;

// A family file's records in file order, as often as asked, all in one read transaction so that every
// pass sees the same file. Reads only, so a read-only file is read too. Throws EngineError.
class FamilyFileReader
{
public:
    explicit FamilyFileReader(const QString& path);
    ~FamilyFileReader();
    FamilyFileReader(const FamilyFileReader&) = delete;
    FamilyFileReader& operator=(const FamilyFileReader&) = delete;
    // Each record with what is kept with it, of it the parts asked for, given on the calling thread while
    // the next ones are read on another where there is a second processor.
    void scan(const std::function<void(const IndividualRecord&)>& each, RecordParts parts = EveryPart) const;
    // Every kept record in order, one by one, then nothing; each call starts a pass of its own.
    std::function<std::optional<KeptRecord>()> keptRows() const;
    // Each record's name and links with what is kept with it, read as scan reads them.
    void scanLinks(const std::function<void(const RecordLinks&)>& each) const;
    // Each record's own fields with what is kept with it, read as scan reads them.
    void scanFields(const std::function<void(const RecordFields&)>& each) const;

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Transaction> m_read;
    std::unique_ptr<Recordset> m_rs;
    bool m_kept = false;
    // Held by the thread that uses the connection: a scan reads beside the work on the records.
    mutable std::mutex m_connection;
};

// The refusal to import into a family file that already holds individuals.
class FamilyNotEmpty : public EngineError
{
public:
    FamilyNotEmpty(const QString& path, long long held);
};

// Writes records one by one into a family file that holds no individuals, all in one transaction that
// commit() ends: either every record arrives or none does. It holds the file's one-writer lock from the
// start; a file with individuals is refused unchanged at once with FamilyNotEmpty. Each row is written as
// it is given; a failure comes out of that add or addKept, and the writer then commits nothing. Throws
// EngineError.
class FamilyFileWriter
{
public:
    explicit FamilyFileWriter(const QString& path);
    // Through a family file this process has open and holds the lock of: its history, when it keeps one,
    // records the whole import as one step. Nothing else may use the connection until the writer is gone.
    explicit FamilyFileWriter(Database& open);
    ~FamilyFileWriter(); // drops what is not written yet and rolls back what commit() did not end
    FamilyFileWriter(const FamilyFileWriter&) = delete;
    FamilyFileWriter& operator=(const FamilyFileWriter&) = delete;
    // The record and what is kept with it.
    void add(IndividualRecord&& record);
    // Kept with the record added as the given one, counted from 0, or with the whole file for -1.
    void addKept(long long record, KeptRecord&& kept);
    // Waits for every row to be written, then commits.
    void commit();

private:
    struct State;
    void start(const QString& path);
    std::unique_ptr<State> m_state;
};
