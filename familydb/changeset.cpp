#include "changeset.h"

#include "recordlayout.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace
{

// The value types of the changeset format.
enum : char { Undefined = 0, Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

void putVarint(std::string& out, std::uint64_t v)
{
    // SQLite's varint: seven bits a byte, most significant first. The lengths written here stay far
    // below the nine-byte form.
    char buf[10];
    int n = 0;
    do {
        buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    } while (v != 0);
    buf[0] = static_cast<char>(buf[0] & 0x7f);
    while (n > 0)
        out.push_back(buf[--n]);
}

void putBigEndian(std::string& out, std::uint64_t v)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

bool sameValue(sqlite3_value* a, sqlite3_value* b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b)) return false;
    switch (type) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(a);
        const double y = sqlite3_value_double(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case SQLITE_TEXT: {
        const void* x = sqlite3_value_text(a);
        const void* y = sqlite3_value_text(b);
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && std::memcmp(x, y, n) == 0;
    }
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), n) == 0);
    }
    default:
        return true;
    }
}

QString textOf(sqlite3_value* value)
{
    if (!value || sqlite3_value_type(value) != SQLITE_TEXT) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

bool isIndividualTable(const char* table)
{
    return sqlite3_stricmp(table, "Individual") == 0;
}

} // namespace

TableChanges::TableChanges(std::string table, int columns)
    : m_table(std::move(table)), m_columns(columns), m_individual(isIndividualTable(m_table.c_str()))
{
}

void TableChanges::startPart()
{
    if (!m_current.empty()) {
        m_bytes += m_current.size();
        m_parts.push_back(std::move(m_current));
    }
    m_current.clear();
    m_current.push_back('T');
    putVarint(m_current, static_cast<std::uint64_t>(m_columns) + 1);
    m_current.push_back(1);
    m_current.append(static_cast<std::size_t>(m_columns), '\0');
    m_current.append(m_table);
    m_current.push_back('\0');
}

void TableChanges::putValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        m_current.push_back(Integer);
        putBigEndian(m_current, static_cast<std::uint64_t>(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(value);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        m_current.push_back(Float);
        putBigEndian(m_current, bits);
        break;
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int n = sqlite3_value_bytes(value);
        m_current.push_back(Text);
        putVarint(m_current, static_cast<std::uint64_t>(n));
        m_current.append(text, static_cast<std::size_t>(n));
        break;
    }
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(value);
        m_current.push_back(Blob);
        putVarint(m_current, static_cast<std::uint64_t>(n));
        if (n > 0) m_current.append(static_cast<const char*>(sqlite3_value_blob(value)), static_cast<std::size_t>(n));
        break;
    }
    default:
        m_current.push_back(Null);
    }
}

void TableChanges::add(sqlite3* db, int op, std::int64_t oldKey, std::int64_t newKey, std::uint64_t only)
{
    if (op == SQLITE_UPDATE && oldKey != newKey) {
        // A row moved to another rowid: its old row goes and the new one comes.
        add(db, SQLITE_DELETE, oldKey, oldKey);
        add(db, SQLITE_INSERT, newKey, newKey);
        return;
    }
    if (op == SQLITE_UPDATE) {
        // The old record holds the key and the changed columns, the new one the changed columns only.
        // Reading a column's values costs more than the rest of recording it, so an update known to
        // set only some columns has only those read.
        m_before.assign(m_columns, nullptr);
        m_after.assign(m_columns, nullptr);
        m_changed.assign(m_columns, 0);
        bool any = false;
        std::uint64_t fields = 0;
        for (int i = 0; i < m_columns; ++i) {
            if (only && (i >= 64 || !(only >> i & 1))) continue;
            sqlite3_preupdate_old(db, i, &m_before[i]);
            sqlite3_preupdate_new(db, i, &m_after[i]);
            m_changed[i] = !sameValue(m_before[i], m_after[i]);
            any = any || m_changed[i];
            if (m_changed[i] && i < 64) fields |= std::uint64_t{1} << i;
        }
        if (!any) return;
        startChange(SQLITE_UPDATE, oldKey);
        m_tally.note(SQLITE_UPDATE, oldKey, fields);
        for (int i = 0; i < m_columns; ++i)
            m_changed[i] ? putValue(m_before[i]) : m_current.push_back(Undefined);
        m_current.push_back(Undefined);
        for (int i = 0; i < m_columns; ++i)
            m_changed[i] ? putValue(m_after[i]) : m_current.push_back(Undefined);
        return;
    }
    startChange(op, oldKey);
    const bool naming = m_tally.note(op, oldKey, 0) && m_individual;
    const auto read = op == SQLITE_INSERT ? sqlite3_preupdate_new : sqlite3_preupdate_old;
    for (int i = 0; i < m_columns; ++i) {
        sqlite3_value* value = nullptr;
        read(db, i, &value);
        putValue(value);
        if (naming && i == NameField.position) m_tally.firstName = textOf(value);
    }
}

void TableChanges::addDeleted(std::int64_t key, sqlite3_stmt* row)
{
    startChange(SQLITE_DELETE, key);
    for (int i = 0; i < m_columns; ++i)
        putValue(sqlite3_column_value(row, i + 1));
    if (m_tally.note(SQLITE_DELETE, key, 0) && m_individual && NameField.position < m_columns)
        m_tally.firstName = textOf(sqlite3_column_value(row, NameField.position + 1));
}

void TableChanges::startChange(int op, std::int64_t key)
{
    if (m_current.empty() || m_current.size() > PartBytes) startPart();
    m_current.push_back(static_cast<char>(op));
    m_current.push_back(0);
    m_current.push_back(Integer);
    putBigEndian(m_current, static_cast<std::uint64_t>(key));
    m_keys.push_back(key);
}

std::vector<std::string> TableChanges::takeParts()
{
    if (!m_current.empty()) m_parts.push_back(std::move(m_current));
    m_current.clear();
    m_keys.clear();
    m_bytes = 0;
    m_tally = {};
    return std::exchange(m_parts, {});
}

std::vector<std::string> TableChanges::finish()
{
    if (!m_current.empty()) m_parts.push_back(std::move(m_current));
    m_current.clear();
    m_bytes = 0;
    std::sort(m_keys.begin(), m_keys.end());
    const bool repeated = std::adjacent_find(m_keys.begin(), m_keys.end()) != m_keys.end();
    m_keys.clear();
    m_merged = repeated;
    if (!repeated) return std::move(m_parts);
    // A row changed more than once: its changes become one, as the session extension merges them.
    sqlite3_changegroup* group = nullptr;
    int rc = sqlite3changegroup_new(&group);
    for (const std::string& part : m_parts) {
        if (rc == SQLITE_OK)
            rc = sqlite3changegroup_add(group, static_cast<int>(part.size()), const_cast<char*>(part.data()));
    }
    int size = 0;
    void* merged = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3changegroup_output(group, &size, &merged);
    sqlite3changegroup_delete(group);
    m_parts.clear();
    if (rc != SQLITE_OK) {
        sqlite3_free(merged);
        throw StorageError(rc, QStringLiteral("the changes could not be merged"));
    }
    std::vector<std::string> result;
    if (size > 0) result.emplace_back(static_cast<const char*>(merged), static_cast<std::size_t>(size));
    sqlite3_free(merged);
    return result;
}

bool StepSummary::note(int op, long long key, std::uint64_t fields)
{
    const bool first = inserted + updated + deleted == 0;
    (op == SQLITE_INSERT ? inserted : op == SQLITE_DELETE ? deleted : updated) += 1;
    if (op == SQLITE_UPDATE && !first && firstUpdated) moreUpdated = true;
    // An update names the step over an insert beside it: adding a spouse is a change of the spouses.
    if (!first && !(op == SQLITE_UPDATE && !firstUpdated)) return false;
    firstUpdated = op == SQLITE_UPDATE;
    firstFields = fields;
    if (firstUpdated) namingUpdate = key;
    return true;
}

StepSummary StepSummary::of(const std::vector<std::string>& parts)
{
    StepSummary s;
    for (const std::string& part : parts) {
        sqlite3_changeset_iter* it = nullptr;
        if (sqlite3changeset_start(&it, static_cast<int>(part.size()), const_cast<char*>(part.data())) != SQLITE_OK) {
            sqlite3changeset_finalize(it);
            continue;
        }
        while (sqlite3changeset_next(it) == SQLITE_ROW) {
            const char* table = nullptr;
            int columns = 0;
            int op = 0;
            int indirect = 0;
            sqlite3changeset_op(it, &table, &columns, &op, &indirect);
            sqlite3_value* v = nullptr;
            std::uint64_t fields = 0;
            if (op == SQLITE_UPDATE) {
                for (int i = 1; i < columns && i <= 64; ++i) {
                    sqlite3changeset_new(it, i, &v);
                    if (v) fields |= std::uint64_t{1} << (i - 1);
                }
            }
            sqlite3changeset_old(it, 0, &v);
            const long long key = op == SQLITE_INSERT ? 0 : sqlite3_value_int64(v);
            if (s.note(op, key, fields) && op != SQLITE_UPDATE) {
                (op == SQLITE_INSERT ? sqlite3changeset_new : sqlite3changeset_old)(it, NameField.position + 1, &v);
                s.firstName = textOf(v);
            }
        }
        sqlite3changeset_finalize(it);
    }
    return s;
}

void StepSummary::readName(SQLite::Statement& nameOf)
{
    if (!firstUpdated || !namingUpdate) return;
    nameOf.bind(1, static_cast<int64_t>(*namingUpdate));
    if (nameOf.executeStep()) {
        const SQLite::Column name = nameOf.getColumn(0);
        if (name.isText()) firstName = QString::fromUtf8(name.getText(), name.getBytes());
    }
    nameOf.reset();
}

void StepSummary::merge(const StepSummary& later)
{
    const long long before = inserted + updated + deleted;
    if (later.firstUpdated && firstUpdated && later.firstName != firstName) moreUpdated = true;
    if (before == 0 || (later.firstUpdated && !firstUpdated)) {
        firstName = later.firstName;
        firstFields = later.firstFields;
        firstUpdated = later.firstUpdated;
    } else if (later.firstUpdated && later.firstName == firstName) {
        firstFields |= later.firstFields;
    }
    moreUpdated = moreUpdated || later.moreUpdated;
    inserted += later.inserted;
    updated += later.updated;
    deleted += later.deleted;
}

namespace
{

// What an update of these fields of one individual changed, in the words of the record view.
QString fieldsName(std::uint64_t fields)
{
    struct Group {
        int first;
        int last;
        const char* name;
    };
    static constexpr Group groups[] = {
        {0, 0, "Name"},
        {1, 1, "Sex"},
        {2, 2, "Birth date"},
        {3, 3, "Birth place"},
        {4, 4, "Death date"},
        {5, 5, "Death place"},
        {6, 6, "Remarks"},
        {FatherPosition, MotherPosition, "Parents"},
        {SpouseSlots.base, LastPeriodPosition, "Spouses"},
        {ChildSlots.base, ChildSlots.last, "Children"},
        {SiblingSlots.base, SiblingSlots.last, "Brothers and sisters"},
    };
    for (const Group& g : groups) {
        const std::uint64_t mask = ((std::uint64_t{1} << (g.last + 1)) - 1) & ~((std::uint64_t{1} << g.first) - 1);
        if ((fields & ~mask) == 0 && (fields & mask) != 0) return QString::fromLatin1(g.name);
    }
    return QStringLiteral("Change");
}

} // namespace

QString StepSummary::name() const
{
    const long long records = inserted + updated + deleted;
    if (firstUpdated && !moreUpdated && deleted == 0)
        return fieldsName(firstFields) + QStringLiteral(" of ") + firstName;
    if (records == 1 && inserted == 1) return QStringLiteral("Adding ") + firstName;
    if (records == 1 && deleted == 1) return QStringLiteral("Delete of ") + firstName;
    if (records == 0) return QStringLiteral("Change");
    return QStringLiteral("Changes to %1 individuals").arg(records);
}

// ---- Applying --------------------------------------------------------------------------------------

namespace
{

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
// Raw statements: the values are bound in place from the changeset, and SQLiteCpp binds text without a
// copy only when it ends in a NUL, which a changeset's text does not.
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

} // namespace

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
        default:
            sqlite3_bind_null(s, index);
        }
    }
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
        if (n > static_cast<std::uint64_t>(end - p)) throw corrupt();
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

ChangeApplier::~ChangeApplier() = default;

void ChangeApplier::begin(Direction direction)
{
    m_direction = direction;
    m_changed.clear();
    m_individual.reset();
    m_severalIndividuals = false;
}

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
        const bool puts = undo ? op == SQLITE_DELETE : op == SQLITE_INSERT;
        const bool takes = undo ? op == SQLITE_INSERT : op == SQLITE_DELETE;
        const Stored& key = op == SQLITE_INSERT ? after[0] : before[0];
        if (key.type != Integer) throw corrupt();
        const sqlite3_int64 rowid = key.integer();

        sqlite3_stmt* select = t->select.get();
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
        if (!puts) {
            // The row must hold what the other direction left in every column the change names.
            sqlite3_reset(select);
            sqlite3_bind_int64(select, 1, rowid);
            const int found = sqlite3_step(select);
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
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, rowid);
            for (int i = 1; i < columns; ++i)
                wanted[i].bind(insert, i + 1);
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
        if (t->individual) {
            m_severalIndividuals = m_severalIndividuals || (m_individual && *m_individual != rowid);
            m_individual = rowid;
        }
    }
}
