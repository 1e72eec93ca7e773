#include "recordset.h"

#include "calendar.h"
#include "errors.h"
#include "gedcomkept.h"
#include "recordlayout.h"
#include "sametext.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace
{

FieldValue columnValue(const SQLite::Column& column)
{
    if (column.isNull()) return std::nullopt;
    const char* text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

void bindValue(SQLite::Statement& statement, int index, const FieldValue& value)
{
    if (value)
        statement.bind(index, value->toStdString());
    else
        statement.bind(index);
}

} // namespace

Recordset::Recordset(Database& db, QStringList columns, std::unique_ptr<SQLite::Statement> selectRow)
    : m_db(db), m_columns(std::move(columns)), m_selectRow(std::move(selectRow))
{
    m_namePosition = std::max(findPosition(QString::fromLatin1(NameField.name)), 0);
}

int Recordset::findPosition(QStringView name) const noexcept
{
    // A search rather than a table built at open: the named fields come first, and SQLite allows no
    // two columns whose names differ only in case.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (name.compare(m_columns[i], Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

Recordset::~Recordset()
{
    Close();
}

void Recordset::Close() noexcept
{
    m_inserts.clear();
    m_updates.clear();
    m_find.reset();
    m_selectNext.reset();
    m_selectRow.reset();
    m_open = false;
    m_current.reset();
    m_mode = Mode::None;
}

void Recordset::requireOpen() const
{
    if (!m_open || !m_db.IsOpen()) throw ClosedObject();
}

void Recordset::requireCurrent() const
{
    requireOpen();
    if (!m_current) throw NoCurrentRecord();
}

QString Recordset::FieldName(int position) const
{
    if (position < 0 || position >= FieldCount()) throw NoSuchField();
    return m_columns[position];
}

std::optional<BookmarkValue> Recordset::stepFrom(BookmarkValue from)
{
    // A statement whose last step failed repeats that failure from reset(), even once the cause is gone;
    // every reuse therefore starts with tryReset(), which clears it.
    m_selectRow->tryReset();
    m_selectRow->bind(1, static_cast<int64_t>(from));
    if (!m_selectRow->executeStep()) {
        m_selectRow->reset();
        return std::nullopt;
    }
    return m_selectRow->getColumn(0).getInt64();
}

void Recordset::loadCurrent()
{
    storage([&] {
        if (stepFrom(*m_current) != m_current) {
            m_selectRow->reset();
            // A row that was there a moment ago: deleted by another program, or lost to a damaged page.
            if (m_db.sql().execAndGet("PRAGMA quick_check(1)").getString() != "ok") {
                m_current.reset();
                throw StorageError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed"));
            }
            currentGone();
        }
        readRow(*m_selectRow, 1);
        m_selectRow->reset();
        return 0;
    });
}

void Recordset::currentGone()
{
    CancelUpdate();
    m_deletedAt = m_current;
    m_current.reset();
    throw RecordChanged(true);
}

void Recordset::verifyCurrent()
{
    // The columns are compared where SQLite holds them, without copies, since this check runs before
    // every write and must cost next to nothing beside the write.
    const auto same = [this](int i) {
        const SQLite::Column column = m_selectRow->getColumn(i + 1);
        if (column.isNull()) return !m_row[i].has_value();
        if (!m_row[i]) return false;
        const char* text = column.getText();
        const int bytes = column.getBytes();
        // Bytes that are not UTF-8 became replacement characters when the record was read, so the
        // column is compared as reading it would give it.
        return SameText(QByteArrayView(text, bytes), *m_row[i]);
    };
    bool found = false;
    bool unchanged = true;
    bool sameIndividual = true;
    storage([&] {
        found = stepFrom(*m_current) == m_current;
        if (found) {
            // Names tell individuals apart: another name under the same rowid is another individual.
            sameIndividual = same(m_namePosition);
            for (int i = 0; i < m_columns.size() && unchanged; ++i)
                unchanged = same(i);
            if (sameIndividual && !unchanged) readRow(*m_selectRow, 1);
        }
        m_selectRow->reset();
        return 0;
    });
    if (!found || !sameIndividual) currentGone();
    if (!unchanged) {
        CancelUpdate();
        throw RecordChanged(false);
    }
}

void Recordset::Recheck()
{
    requireCurrent();
    verifyCurrent();
}

void Recordset::readRow(SQLite::Statement& statement, int first)
{
    m_row.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_row[i] = columnValue(statement.getColumn(first + i));
}

void Recordset::setCurrent(std::optional<BookmarkValue> rowid)
{
    CancelUpdate();
    m_deletedAt.reset();
    m_current = rowid;
    m_eof = !rowid;
}

void Recordset::moveTo(std::optional<BookmarkValue> rowid)
{
    setCurrent(rowid);
    if (rowid) loadCurrent();
}

void Recordset::MoveFirst()
{
    requireOpen();
    // The step that finds the first row reads it too, so that opening a file costs one statement.
    storage([&] {
        const std::optional<BookmarkValue> first = stepFrom(std::numeric_limits<BookmarkValue>::min());
        setCurrent(first);
        if (first) readRow(*m_selectRow, 1);
        m_selectRow->reset();
        return 0;
    });
}

void Recordset::MoveNext()
{
    requireOpen();
    // Prepared on first use, as the lookup is, so that opening a file costs only what showing its first
    // record costs.
    if (!m_selectNext)
        m_selectNext = storage([&] {
            return std::make_unique<SQLite::Statement>(
                m_db.sql(), "SELECT rowid FROM Individual WHERE rowid > ? ORDER BY rowid LIMIT 1");
        });
    const std::optional<BookmarkValue> from = m_current ? m_current : m_deletedAt;
    if (!from || m_eof) throw NoCurrentRecord();
    const std::optional<BookmarkValue> next = storage([&] {
        m_selectNext->tryReset();
        m_selectNext->bind(1, static_cast<int64_t>(*from));
        std::optional<BookmarkValue> rowid;
        if (m_selectNext->executeStep()) rowid = m_selectNext->getColumn(0).getInt64();
        m_selectNext->reset();
        return rowid;
    });
    // A damaged table can answer with a rowid that does not move forward; walking on would never end.
    if (next && *next <= *from)
        throw StorageError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed"));
    // The record is read by a lookup of its own rather than by the step that found its rowid: on a
    // damaged page the two disagree, and that is how the damage is noticed.
    moveTo(next);
}

long long Recordset::RecordCount() const
{
    requireOpen();
    return storage([&] {
        SQLite::Statement count(m_db.sql(), "SELECT count(*) FROM Individual");
        count.executeStep();
        return static_cast<long long>(count.getColumn(0).getInt64());
    });
}

void Recordset::FindFirst(const QString& name)
{
    requireOpen();
    m_noMatch = !storage([&] {
        // The lookup reads the found record as well, since a second statement by rowid would double its
        // cost. It is prepared on first use, so that opening a file costs only what showing its first
        // record costs.
        if (!m_find)
            m_find = std::make_unique<SQLite::Statement>(
                m_db.sql(), "SELECT rowid, * FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
        m_find->tryReset();
        m_find->bind(1, name.toStdString());
        const bool found = m_find->executeStep();
        if (found) {
            setCurrent(m_find->getColumn(0).getInt64());
            readRow(*m_find, 1);
        }
        m_find->reset();
        return found;
    });
}

void Recordset::AddNew()
{
    requireOpen();
    m_mode = Mode::AddNew;
    m_buffer.assign(m_columns.size(), std::nullopt);
    m_dirty.assign(m_columns.size(), false);
}

void Recordset::Edit()
{
    requireCurrent();
    m_mode = Mode::Edit;
    m_buffer = m_row;
    m_dirty.assign(m_columns.size(), false);
}

void Recordset::CancelUpdate() noexcept
{
    m_mode = Mode::None;
    m_buffer.clear();
    m_dirty.clear();
}

std::vector<int> Recordset::changedFields() const
{
    std::vector<int> changed;
    for (int i = 0; i < FieldCount(); ++i) {
        if (m_dirty[i]) changed.push_back(i);
    }
    return changed;
}

QStringList Recordset::quotedNames(const std::vector<int>& fields) const
{
    QStringList names;
    for (const int field : fields)
        names << quoted(m_columns[field]);
    return names;
}

void Recordset::bindFields(SQLite::Statement& statement, const std::vector<int>& fields) const
{
    for (size_t k = 0; k < fields.size(); ++k)
        bindValue(statement, static_cast<int>(k) + 1, m_buffer[fields[k]]);
}

template <class MakeText>
SQLite::Statement& Recordset::prepared(StatementsByFields& statements, const std::vector<int>& changed,
                                       MakeText makeText)
{
    // Prepared once for each set of fields written, so that bulk work such as an import and the
    // repeated writes of one field parse each statement once.
    std::unique_ptr<SQLite::Statement>& statement = statements[m_dirty];
    if (!statement)
        statement =
            std::make_unique<SQLite::Statement>(m_db.sql(), makeText(quotedNames(changed)).toStdString());
    // The same fields every time: each parameter is bound afresh.
    statement->tryReset();
    bindFields(*statement, changed);
    return *statement;
}

BookmarkValue Recordset::insertRecord(const std::vector<int>& changed)
{
    SQLite::Statement& insert = prepared(m_inserts, changed, [](const QStringList& names) {
        return names.isEmpty()
                   ? QStringLiteral("INSERT INTO Individual DEFAULT VALUES")
                   : QStringLiteral("INSERT INTO Individual (%1) VALUES (%2)")
                         .arg(names.join(QLatin1Char(',')),
                              QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    });
    insert.exec();
    insert.reset();
    return m_db.sql().getLastInsertRowid();
}

BookmarkValue Recordset::updateRecord(const std::vector<int>& changed)
{
    SQLite::Statement& update = prepared(m_updates, changed, [](const QStringList& names) {
        return QStringLiteral("UPDATE Individual SET %1 = ? WHERE rowid = ?")
            .arg(names.join(QStringLiteral(" = ?, ")));
    });
    update.bind(static_cast<int>(changed.size()) + 1, static_cast<int64_t>(*m_current));
    const int written = update.exec();
    update.reset();
    if (written != 1) currentGone();
    return *m_current;
}

void Recordset::Update()
{
    requireOpen();
    if (m_mode == Mode::None) throw NoPendingEdit();
    const Mode mode = m_mode;
    const std::vector<int> changed = changedFields();
    try {
        if (mode == Mode::AddNew) {
            Transaction write(m_db);
            const BookmarkValue inserted = storage([&] { return insertRecord(changed); });
            // The rowid may be one that another program's delete freed: what a GEDCOM import kept for
            // that individual is not this one's.
            ForgetKept(m_db, inserted);
            write.commit();
            m_lastModified = inserted;
        } else if (changed.empty()) {
            // An edit that changes no field writes nothing, so a read-only or locked file takes it too.
            m_lastModified = m_current;
        } else {
            Transaction write(m_db);
            // The check and the write in one transaction, so that no other program writes between.
            verifyCurrent();
            const BookmarkValue written = storage([&] { return updateRecord(changed); });
            // Read back before committing, so that what the record holds is what this write made it;
            // kept only once the commit has made it the file's.
            std::vector<FieldValue> before = m_row;
            try {
                loadCurrent();
                write.commit();
            } catch (...) {
                m_row = std::move(before);
                throw;
            }
            m_lastModified = written;
        }
    } catch (...) {
        // Nothing of the failed write may look saved: the scope rolled it back; drop the edit and read
        // the record again as the file holds it.
        CancelUpdate();
        if (m_current) {
            try {
                loadCurrent();
            } catch (const EngineError&) {
                // The failure already being reported says enough.
            }
        }
        throw;
    }
    CancelUpdate();
}

void Recordset::Delete()
{
    requireCurrent();
    CancelUpdate();
    Transaction write(m_db);
    verifyCurrent();
    storage([&] {
        SQLite::Statement del(m_db.sql(), "DELETE FROM Individual WHERE rowid = ?");
        del.bind(1, static_cast<int64_t>(*m_current));
        return del.exec();
    });
    ForgetKept(m_db, *m_current);
    write.commit();
    m_deletedAt = m_current;
    m_current.reset();
}

BookmarkValue Recordset::Bookmark() const
{
    requireCurrent();
    return *m_current;
}

void Recordset::SetBookmark(BookmarkValue bookmark)
{
    requireOpen();
    moveTo(bookmark);
}

BookmarkValue Recordset::LastModified() const
{
    requireOpen();
    if (!m_lastModified) throw NoCurrentRecord();
    return *m_lastModified;
}

int Recordset::Position(const QString& name) const
{
    const int position = findPosition(name);
    if (position < 0) throw NoSuchField();
    return position;
}

FieldValue Recordset::Value(int position) const
{
    requireOpen();
    if (position < 0 || position >= FieldCount()) throw NoSuchField();
    if (m_mode != Mode::None) return m_buffer[position];
    requireCurrent();
    return m_row[position];
}

FieldValue Recordset::Value(const QString& name) const
{
    return Value(Position(name));
}

void Recordset::SetValue(int position, const FieldValue& value)
{
    requireOpen();
    if (position < 0 || position >= FieldCount()) throw NoSuchField();
    if (m_mode == Mode::None) throw NoPendingEdit();
    m_buffer[position] = value;
    m_dirty[position] = true;
}

void Recordset::SetDate(int position, std::optional<QDate> date)
{
    SetValue(position, date ? FieldValue(IsoDate(*date)) : FieldValue());
}

void Recordset::SetValue(const QString& name, const FieldValue& value)
{
    SetValue(Position(name), value);
}
