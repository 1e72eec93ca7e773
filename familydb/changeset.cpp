/*
 * Records the row changes of one table as they happen, in the binary form that ChangeApplier
 * reads, and keeps a tally from which a step gets its name. A change opens with startChange, which
 * begins a new part when the current one is full, and its values follow through putValue. finish
 * or takeParts hands the parts over; summary is meant for after finish, because a row changed
 * twice makes the tally count too much and the merged changesets are then counted anew. When an
 * update names the step, readName must run before name or merge.
 */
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

void putVarint(std::string& out, std::uint64_t v)
{
    // SQLite's varint: seven bits a byte, most significant first. The lengths written here stay far
    // below the nine-byte form.
    char buf[10];
    int n = 0;
    // For 300 the loop stores 0xac (44 with the high bit) and then 0x82; with that bit cleared in
    // the first and the order turned round, 0x82 0x2c comes out. Zero still writes one byte, since
    // the test comes last.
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

// Decides whether an update changed a column. A change of storage class alone, such as integer 1
// to real 1.0, counts as one; doubles are compared by their bits, and two NULLs are the same.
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

} // namespace

TableChanges::TableChanges(std::string table, int columns)
    : m_table(std::move(table)), m_columns(columns), m_individual(isIndividualTable(m_table.c_str()))
{
}

// Closes the current part, if there is one, and opens the next with a table header of its own, so
// that each part can be applied alone. A table of three columns gives 'T', 4, the key flags 1 0 0
// 0 with the rowid as the only key, then the name and a NUL.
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

// Must run inside the preupdate hook, where alone SQLite gives out the old and new values. For an
// insert or delete the key is oldKey; newKey counts only for an update.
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
            // A mask of 5 (binary 101) reads columns 0 and 2. It cannot name a column from 64 on,
            // so an update that may set one must come with 0.
            if (only && (i >= 64 || !(only >> i & 1))) continue;
            sqlite3_preupdate_old(db, i, &m_before[i]);
            sqlite3_preupdate_new(db, i, &m_after[i]);
            m_changed[i] = !sameValue(m_before[i], m_after[i]);
            any = any || m_changed[i];
            if (m_changed[i] && i < 64) fields |= std::uint64_t{1} << i;
        }
        // An update that set the same values leaves no trace: no bytes, no key, no count.
        if (!any) return;
        startChange(SQLITE_UPDATE, oldKey);
        m_tally.note(SQLITE_UPDATE, oldKey, fields);
        for (int i = 0; i < m_columns; ++i)
            m_changed[i] ? putValue(m_before[i]) : m_current.push_back(Undefined);
        // The key is written once, in the old record; the new record marks it Undefined.
        m_current.push_back(Undefined);
        for (int i = 0; i < m_columns; ++i)
            m_changed[i] ? putValue(m_after[i]) : m_current.push_back(Undefined);
        return;
    }
    startChange(op, oldKey);
    // note stands first in the condition, so the change is counted for every table, while the name
    // is taken only for Individual.
    const bool naming = m_tally.note(op, oldKey, 0) && m_individual;
    const auto read = op == SQLITE_INSERT ? sqlite3_preupdate_new : sqlite3_preupdate_old;
    for (int i = 0; i < m_columns; ++i) {
        sqlite3_value* value = nullptr;
        read(db, i, &value);
        putValue(value);
        if (naming && i == NameField.position) m_tally.firstName = textOf(value);
    }
}

// Writes the same form as a delete caught by the hook, but from a query that has the rowid in
// column 0; hence the i + 1.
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
    // The size is tested between changes, so a change is never split, and a part may pass
    // PartBytes (8 << 20 = 8388608) by its last change.
    if (m_current.empty() || m_current.size() > PartBytes) startPart();
    m_current.push_back(static_cast<char>(op));
    m_current.push_back(0);
    m_current.push_back(Integer);
    putBigEndian(m_current, static_cast<std::uint64_t>(key));
    m_keys.push_back(key);
}

// Clears the tally as well, so tally() must be read before the call.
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
    // Sorting brings equal keys together: 5, 9, 5 becomes 5, 5, 9, and adjacent_find sees the
    // repeat. The tally is left alone here, because summary() still needs it.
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
    // All parts come out as one changeset. An insert and a later delete of the same row cancel
    // out, and when nothing is left there is no changeset at all.
    if (size > 0) result.emplace_back(static_cast<const char*>(merged), static_cast<std::size_t>(size));
    sqlite3_free(merged);
    return result;
}

// For an insert followed by two updates, the insert names the step at first, the first update
// takes its place, and the second only sets moreUpdated.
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
                // Column 0 is the key, so column i sets bit i - 1, and column 64 gives bit 63, the
                // last there is. SQLite gives a null value for a column the update left alone.
                for (int i = 1; i < columns && i <= 64; ++i) {
                    sqlite3changeset_new(it, i, &v);
                    if (v) fields |= std::uint64_t{1} << (i - 1);
                }
            }
            sqlite3changeset_old(it, 0, &v);
            // An insert has no old record to take a key from; 0 will do, since note keeps the key
            // of an update only.
            const long long key = op == SQLITE_INSERT ? 0 : sqlite3_value_int64(v);
            // An update's record holds the name only if the name changed, so readName fetches it
            // from the file instead.
            if (s.note(op, key, fields) && op != SQLITE_UPDATE) {
                (op == SQLITE_INSERT ? sqlite3changeset_new : sqlite3changeset_old)(it, NameField.position + 1, &v);
                s.firstName = textOf(v);
            }
        }
        sqlite3changeset_finalize(it);
    }
    return s;
}

// Does nothing unless an update names the step. When no row is found or its name is not text,
// firstName stays as it was.
void StepSummary::readName(SQLite::Statement& nameOf)
{
    if (!firstUpdated || !namingUpdate) return;
    nameOf.bind(1, static_cast<int64_t>(*namingUpdate));
    if (nameOf.executeStep()) {
        const SQLite::Column name = nameOf.getColumn(0);
        if (name.isText()) firstName = QString::fromUtf8(name.getText(), name.getBytes());
    }
    // Without the reset the next bind on this statement would fail.
    nameOf.reset();
}

// Adds the summary of later changes to this one. Updated individuals are told apart by firstName,
// so the names must have been read on both sides before.
void StepSummary::merge(const StepSummary& later)
{
    const long long before = inserted + updated + deleted;
    if (later.firstUpdated && firstUpdated && later.firstName != firstName) moreUpdated = true;
    // Goes by the counts from before the merge. An empty summary takes over the later one's naming
    // change, and an update takes over from an insert or delete, as in note.
    if (before == 0 || (later.firstUpdated && !firstUpdated)) {
        firstName = later.firstName;
        firstFields = later.firstFields;
        firstUpdated = later.firstUpdated;
    } else if (later.firstUpdated && later.firstName == firstName) {
        // Birth date (4) and birth place (8) of one individual give 12, which no single group
        // covers, so the step is worded as a plain Change.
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
        // Sets the bits from first to last: {2, 2} gives 7 & ~3 = 4. last must stay below 63, as a
        // shift by 64 is undefined.
        const std::uint64_t mask = ((std::uint64_t{1} << (g.last + 1)) - 1) & ~((std::uint64_t{1} << g.first) - 1);
        if ((fields & ~mask) == 0 && (fields & mask) != 0) return QString::fromLatin1(g.name);
    }
    return QStringLiteral("Change");
}

} // namespace

QString StepSummary::name() const
{
    const long long records = inserted + updated + deleted;
    // Inserts may stand beside the one update, but a delete or another update leads to the counted
    // form: one update and one delete give "Changes to 2 individuals".
    if (firstUpdated && !moreUpdated && deleted == 0)
        return fieldsName(firstFields) + QStringLiteral(" of ") + firstName;
    if (records == 1 && inserted == 1) return QStringLiteral("Adding ") + firstName;
    if (records == 1 && deleted == 1) return QStringLiteral("Delete of ") + firstName;
    if (records == 0) return QStringLiteral("Change");
    return QStringLiteral("Changes to %1 individuals").arg(records);
}
