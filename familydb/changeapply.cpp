// Applying a step's changesets to the family file, backwards for undo or forwards for redo.
#include "changeset.h"
#include "changesetformat.h"

#include "recordlayout.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

using namespace changesetformat;

namespace
{

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
// Raw statements: the values are bound in place from the changeset, and SQLiteCpp binds text without a
// copy only when it ends in a NUL, which a changeset's text does not.
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

} // namespace

// What one table needs to replay its changes, built once by table() and kept for later changesets.
// Column i of a changeset is quotedColumns[i - 1] here, because a changeset has the rowid in
// column 0.
struct ChangeApplier::Table {
    std::string name;
    int columns = 0;
    bool individual = false;
    QStringList quotedColumns;
    Stmt select;
    Stmt insert;
    Stmt remove;
    std::map<std::vector<bool>, Stmt> updates;
};

namespace
{

// The persistent flag tells SQLite that the statement will be kept and reused. When preparing
// fails SQLite leaves s null, so the throw has nothing to finalize.
Stmt prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) throw sqliteError(db, rc);
    return Stmt(s);
}

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw sqliteError(db, rc);
}


// One value of a changeset, read in place: its bytes stay in the changeset.
struct Stored {
    char type = Undefined;
    const unsigned char* bytes = nullptr;
    int size = 0;

    // Puts eight bytes together, most significant first, the reverse of putBigEndian: 00 00 00 00
    // 00 00 01 02 gives 1 * 256 + 2 = 258. Only for Integer and Float, whose eight bytes
    // readStored has checked.
    std::int64_t integer() const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | bytes[i];
        return static_cast<std::int64_t>(v);
    }
    double real() const
    {
        const std::uint64_t v = static_cast<std::uint64_t>(integer());
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    QString text() const
    {
        return type == Text ? QString::fromUtf8(reinterpret_cast<const char*>(bytes), size) : QString();
    }
    // Bound without a copy: the changeset outlives the statement's step.
    void bind(sqlite3_stmt* s, int index) const
    {
        switch (type) {
        case Integer:
            sqlite3_bind_int64(s, index, integer());
            break;
        case Float:
            sqlite3_bind_double(s, index, real());
            break;
        case Text:
            sqlite3_bind_text(s, index, reinterpret_cast<const char*>(bytes), size, SQLITE_STATIC);
            break;
        case Blob:
            sqlite3_bind_blob(s, index, bytes, size, SQLITE_STATIC);
            break;
        // Undefined falls here too and would bind NULL, so the update path binds only columns
        // whose value is defined.
        default:
            sqlite3_bind_null(s, index);
        }
    }
    // Compares the storage class first, so integer 1 does not match real 1.0, and then the
    // content. The statement must stand on a row. Undefined would be taken for NULL here; apply
    // skips such columns before asking.
    bool equals(sqlite3_stmt* s, int column) const
    {
        const int t = sqlite3_column_type(s, column);
        switch (type) {
        case Integer:
            return t == SQLITE_INTEGER && sqlite3_column_int64(s, column) == integer();
        case Float: {
            if (t != SQLITE_FLOAT) return false;
            const double x = sqlite3_column_double(s, column);
            const double y = real();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case Text: {
            if (t != SQLITE_TEXT) return false;
            const unsigned char* text = sqlite3_column_text(s, column);
            return sqlite3_column_bytes(s, column) == size && std::memcmp(text, bytes, static_cast<std::size_t>(size)) == 0;
        }
        case Blob: {
            if (t != SQLITE_BLOB) return false;
            const void* blob = sqlite3_column_blob(s, column);
            return sqlite3_column_bytes(s, column) == size && (size == 0 || std::memcmp(blob, bytes, static_cast<std::size_t>(size)) == 0);
        }
        default:
            return t == SQLITE_NULL;
        }
    }
};

// Reads a length or count and moves p past it. The first eight bytes give seven bits each, with a
// high bit that says more follow; a ninth gives all eight, 8 * 7 + 8 = 64. For example 0x82 0x2c
// is 2 * 128 + 44 = 300. The end is tested before each byte, so a number cut short throws.
std::uint64_t readVarint(const unsigned char*& p, const unsigned char* end)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end) throw StorageError(SQLITE_CORRUPT, QStringLiteral("a step of the history is damaged"));
        const unsigned char byte = *p++;
        if (i == 8) return (v << 8) | byte;
        v = (v << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return v;
    }
    return v;
}

Stored readStored(const unsigned char*& p, const unsigned char* end)
{
    const auto corrupt = [] { return StorageError(SQLITE_CORRUPT, QStringLiteral("a step of the history is damaged")); };
    if (p >= end) throw corrupt();
    Stored v;
    v.type = static_cast<char>(*p++);
    switch (v.type) {
    case Integer:
    case Float:
        if (end - p < 8) throw corrupt();
        v.bytes = p;
        v.size = 8;
        p += 8;
        break;
    case Text:
    case Blob: {
        const std::uint64_t n = readVarint(p, end);
        // Compared as unsigned 64-bit before the cast: a length beyond the remaining bytes is
        // refused, and what passes fits an int, because the changeset's own size is one.
        if (n > static_cast<std::uint64_t>(end - p)) throw corrupt();
        // Set even when n is 0, so that an empty text or blob is bound as empty and not as NULL.
        v.bytes = p;
        v.size = static_cast<int>(n);
        p += n;
        break;
    }
    case Undefined:
    case Null:
        break;
    default:
        throw corrupt();
    }
    return v;
}

} // namespace

ChangeApplier::ChangeApplier(SQLite::Database& db, Direction direction)
    : m_sql(db), m_db(db.getHandle()), m_direction(direction)
{
}

// Defined where Table is complete, which the unique_ptrs need to delete it. It finalizes the kept
// statements, so the applier must go before its database closes.
ChangeApplier::~ChangeApplier() = default;

// Forgets the results of the last replay. Without this its individual would count as a second one
// in the next.
void ChangeApplier::begin(Direction direction)
{
    m_direction = direction;
    m_changed.clear();
    m_individual.reset();
    m_severalIndividuals = false;
}

// Finds the table by name or prepares its statements at first use. The reference stays good while
// m_tables grows, since the vector holds pointers. The column count is compared only at first use,
// so an applier must not be kept across a change of layout.
ChangeApplier::Table& ChangeApplier::table(const char* name, int columns)
{
    for (auto& t : m_tables) {
        if (t->name == name) return *t;
    }
    auto t = std::make_unique<Table>();
    t->name = name;
    t->individual = isIndividualTable(name);
    const QString table = quoted(QString::fromUtf8(name));
    storage([&] {
        SQLite::Statement info(m_sql, "SELECT name FROM pragma_table_info(?1)");
        info.bind(1, name);
        while (info.executeStep())
            t->quotedColumns << quoted(QString::fromStdString(info.getColumn(0).getString()));
        return 0;
    });
    // A table another program took away or laid out anew: its rows cannot be put back as they were.
    if (t->quotedColumns.size() != columns - 1)
        throw StorageError(SQLITE_SCHEMA, QStringLiteral("the table %1 is no longer laid out as when the change was made").arg(QString::fromUtf8(name)));
    t->columns = columns - 1;
    const QString list = t->quotedColumns.join(QLatin1Char(','));
    t->select = prepare(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(list, table));
    t->insert = prepare(m_db, QStringLiteral("INSERT INTO %2 (rowid,%1) VALUES (%3)")
                                  .arg(list, table, QStringList(columns, QStringLiteral("?")).join(QLatin1Char(','))));
    t->remove = prepare(m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(table));
    m_tables.push_back(std::move(t));
    return *m_tables.back();
}

// Walks the changeset once and writes each row that still holds what it should. A row that differs
// is listed and the walk goes on, but damage or an SQLite error throws with earlier rows already
// written, so only a transaction around the call can take those back.
void ChangeApplier::apply(const void* data, int size)
{
    // Read in place rather than through sqlite3changeset_next, which copies every value twice on its
    // way to a statement: undoing Database > New puts back every record in one go.
    const auto* p = static_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    const auto corrupt = [] {
        return StorageError(SQLITE_CORRUPT, QStringLiteral("a step of the history is damaged"));
    };
    const bool undo = m_direction == Direction::Undo;
    Table* t = nullptr;
    int columns = 0;
    std::vector<Stored> before;
    std::vector<Stored> after;
    while (p < end) {
        // A table header: 'T', the column count, one key flag per column, the name and a NUL. No
        // operation code equals 'T' (84; SQLite's are 9, 18 and 23), so the first byte tells a
        // header from a change.
        if (*p == 'T') {
            ++p;
            columns = static_cast<int>(readVarint(p, end));
            if (columns < 1 || end - p < columns) throw corrupt();
            p += columns;
            const auto* name = reinterpret_cast<const char*>(p);
            const void* nul = std::memchr(p, 0, static_cast<std::size_t>(end - p));
            if (!nul) throw corrupt();
            p = static_cast<const unsigned char*>(nul) + 1;
            t = &table(name, columns);
            before.assign(columns, {});
            after.assign(columns, {});
            continue;
        }
        // A change needs a header before it, and has at least its operation and the indirect flag,
        // which is skipped.
        if (!t || end - p < 2) throw corrupt();
        const int op = *p;
        p += 2;
        const auto record = [&](std::vector<Stored>& values) {
            for (Stored& v : values)
                v = readStored(p, end);
        };
        if (op == SQLITE_INSERT) {
            record(after);
        } else if (op == SQLITE_DELETE) {
            record(before);
        } else if (op == SQLITE_UPDATE) {
            record(before);
            record(after);
        } else {
            throw corrupt();
        }
        // What the file holds now where the change applies, and what it is to hold afterwards.
        const std::vector<Stored>& present = undo ? after : before;
        const std::vector<Stored>& wanted = undo ? before : after;
        // Undoing turns the operation round: a deleted row is put back and an inserted one taken
        // away. An update is neither and goes to the last branch in both directions.
        const bool puts = undo ? op == SQLITE_DELETE : op == SQLITE_INSERT;
        const bool takes = undo ? op == SQLITE_INSERT : op == SQLITE_DELETE;
        // An insert has only a new record. An update's new record leaves the key Undefined, so
        // there, as for a delete, the old record has it.
        const Stored& key = op == SQLITE_INSERT ? after[0] : before[0];
        if (key.type != Integer) throw corrupt();
        const sqlite3_int64 rowid = key.integer();

        sqlite3_stmt* select = t->select.get();
        // Lists the row as changed since. With read set, the name the file holds now is preferred;
        // failing that, it comes from the records of the change. An update that left the name
        // alone has none there, and the entry stays without a name.
        const auto differs = [&](bool read) {
            QString who;
            if (t->individual) {
                if (read) {
                    sqlite3_reset(select);
                    sqlite3_bind_int64(select, 1, rowid);
                    if (sqlite3_step(select) == SQLITE_ROW) who = textOf(sqlite3_column_value(select, NameField.position));
                    sqlite3_reset(select);
                }
                if (who.isEmpty()) who = present[NameField.position + 1].text();
                if (who.isEmpty()) who = wanted[NameField.position + 1].text();
            }
            m_changed.push_back({QString::fromStdString(t->name), who});
        };
        // A row to be put back should not exist yet, so there is nothing to compare; the insert
        // itself finds out whether the rowid is taken.
        if (!puts) {
            // The row must hold what the other direction left in every column the change names.
            sqlite3_reset(select);
            sqlite3_bind_int64(select, 1, rowid);
            const int found = sqlite3_step(select);
            // An SQLite error must throw here, or it would pass for a missing row and be listed as
            // a difference.
            check(m_db, found);
            bool same = found == SQLITE_ROW;
            for (int i = 1; same && i < columns; ++i) {
                if (present[i].type != Undefined) same = present[i].equals(select, i - 1);
            }
            sqlite3_reset(select);
            if (!same) {
                differs(found == SQLITE_ROW);
                continue;
            }
        }
        if (puts) {
            sqlite3_stmt* insert = t->insert.get();
            // A reset keeps the old bindings, which may point into an earlier changeset, so every
            // parameter is bound again before the step.
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, rowid);
            for (int i = 1; i < columns; ++i)
                wanted[i].bind(insert, i + 1);
            // The code is tested by its low byte below, because SQLite may return an extended one:
            // 2579 (SQLITE_CONSTRAINT_ROWID) is 10 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
            const int done = sqlite3_step(insert);
            sqlite3_reset(insert);
            // The rowid was taken again since: by a record of another program, named as it is now.
            if ((done & 0xff) == SQLITE_CONSTRAINT) {
                differs(true);
                continue;
            }
            check(m_db, done);
        } else if (takes) {
            sqlite3_stmt* remove = t->remove.get();
            sqlite3_reset(remove);
            sqlite3_bind_int64(remove, 1, rowid);
            check(m_db, sqlite3_step(remove));
            sqlite3_reset(remove);
        } else {
            // With columns 4 and only column 2 changed, written is {false, false, true, false}:
            // the statement sets quotedColumns[1], parameter 1 is its value and parameter 2 the
            // rowid.
            std::vector<bool> written(columns, false);
            for (int i = 1; i < columns; ++i)
                written[i] = wanted[i].type != Undefined;
            Stmt& update = t->updates[written];
            if (!update) {
                QStringList sets;
                for (int i = 1; i < columns; ++i) {
                    if (written[i]) sets << t->quotedColumns[i - 1] + QStringLiteral(" = ?");
                }
                update = prepare(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                           .arg(quoted(QString::fromStdString(t->name)), sets.join(QLatin1Char(','))));
            }
            sqlite3_reset(update.get());
            int index = 0;
            for (int i = 1; i < columns; ++i) {
                if (written[i]) wanted[i].bind(update.get(), ++index);
            }
            sqlite3_bind_int64(update.get(), ++index, rowid);
            check(m_db, sqlite3_step(update.get()));
            sqlite3_reset(update.get());
        }
        // Reached only by rows really written, since a differing row continues above. Rowids 7 and
        // 7 count as one individual; 7 and 9 set m_severalIndividuals, after which individual()
        // gives nothing.
        if (t->individual) {
            m_severalIndividuals = m_severalIndividuals || (m_individual && *m_individual != rowid);
            m_individual = rowid;
        }
    }
}
