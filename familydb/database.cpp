#include "recordset.h"

#include "errors.h"
#include "filelock.h"
#include "history.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace
{

constexpr int BusyTimeoutMs = 1000;

} // namespace

Database::~Database()
{
    Close();
}

std::unique_ptr<Database> Database::OpenDatabase(const QString& path, Threads threads, Access access)
{
    std::unique_ptr<Database> db(new Database());
    storage([&] {
        // READWRITE without CREATE: a missing file is an error, never a new family file.
        const bool readOnly = access == Access::ReadOnly || ModeForbidsWriting(path);
        const int flags = (readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) |
                          (threads == Threads::OneAtATime ? SQLITE_OPEN_NOMUTEX : 0);
        db->m_sql = std::make_unique<SQLite::Database>(path.toUtf8().constData(), flags, BusyTimeoutMs);
        sqlite3* h = db->m_sql->getHandle();
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // The first read: a file that is not a database fails here.
        db->m_sql->exec("PRAGMA synchronous=FULL");
        return 0;
    });
    try {
        db->m_sql->exec("PRAGMA journal_mode=DELETE");
    } catch (const SQLite::Exception&) {
        // A read-only or locked file cannot change its journal mode. It is opened all the same, and its
        // first write reports why it cannot be written.
    }
    return db;
}

void Database::Close() noexcept
{
    // The history removes its hook from the connection first. Then the statements go, and the
    // connection last, since SQLite closes a connection only once none of its statements is left.
    m_history.reset();
    m_beginWrite.reset();
    m_beginRead.reset();
    m_commit.reset();
    m_sql.reset();
}

bool Database::ReadOnly() const noexcept
{
    return m_sql && sqlite3_db_readonly(m_sql->getHandle(), "main") == 1;
}

SQLite::Database& Database::sql()
{
    if (!m_sql) throw ClosedObject();
    return *m_sql;
}

std::unique_ptr<Recordset> Database::OpenRecordset()
{
    return storage([&] {
        // A table, not a view, looked up in the schema that opening read, without a statement of its own.
        sqlite3* h = sql().getHandle();
        const int table = sqlite3_table_column_metadata(h, "main", "Individual", nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr);
        if (table == SQLITE_ERROR) throw NotAFamilyFile(QStringLiteral("The file has no table Individual."));
        // The schema could not be read at all: a locked or damaged file says so.
        if (table != SQLITE_OK) throw StorageError(table, QString::fromUtf8(sqlite3_errmsg(h)));
        // After the rowid, the row statement's columns are the table's, in order, so the layout needs no
        // query of its own.
        auto selectRow = std::make_unique<SQLite::Statement>(
            sql(), "SELECT rowid, * FROM Individual WHERE rowid >= ? ORDER BY rowid LIMIT 1");
        QStringList columns;
        for (int i = 1; i < selectRow->getColumnCount(); ++i)
            columns << QString::fromUtf8(selectRow->getColumnName(i));
        const auto notLaidOut = [] {
            return NotAFamilyFile(QStringLiteral("The table Individual does not have the family layout."));
        };
        if (columns.size() < LayoutFieldCount) throw notLaidOut();
        std::unique_ptr<Recordset> rs(new Recordset(*this, columns, std::move(selectRow)));
        for (const NamedField& field : NamedFields) {
            try {
                rs->Position(QString::fromLatin1(field.name));
            } catch (const NoSuchField&) {
                throw notLaidOut();
            }
        }
        rs->MoveFirst();
        return rs;
    });
}

void Database::Execute(const char* statement)
{
    storage([&] { return sql().exec(statement); });
}

void Database::run(std::unique_ptr<SQLite::Statement>& statement, const char* text)
{
    storage([&] {
        // Prepared once, since every write begins and commits a transaction, and parsing these each time
        // would cost more than the check made before each write.
        if (!statement) statement = std::make_unique<SQLite::Statement>(sql(), text);
        statement->tryReset();
        statement->exec();
        statement->reset();
        return 0;
    });
}

History& Database::KeepHistory()
{
    if (!m_history) m_history = std::make_unique<History>(*this);
    return *m_history;
}

void Database::NameStep(const QString& name)
{
    if (m_history) m_history->nameStep(name);
}

// Every write transaction of the program begins and commits here, so this is where the history
// records what each one changed and writes it in the same transaction.
void Database::begin(bool write)
{
    if (write && m_history) m_history->beforeBegin();
    if (write)
        run(m_beginWrite, "BEGIN IMMEDIATE");
    else
        run(m_beginRead, "BEGIN");
    m_inTransaction = true;
    if (write && m_history) {
        try {
            m_history->began();
        } catch (...) {
            rollback();
            throw;
        }
    }
}

void Database::commit()
{
    if (m_history) m_history->beforeCommit();
    run(m_commit, "COMMIT");
    m_inTransaction = false;
    if (m_history) m_history->ended(true);
}

void Database::rollback() noexcept
{
    m_inTransaction = false;
    if (m_history) m_history->ended(false);
    if (!m_sql || sqlite3_get_autocommit(m_sql->getHandle())) return;
    try {
        m_sql->exec("ROLLBACK");
    } catch (const SQLite::Exception&) {
        // Nothing more can be undone.
    }
}

Transaction::Transaction(Database& db, Kind kind) : m_db(db)
{
    if (m_db.inTransaction()) return;
    m_db.begin(kind == Kind::Write);
    m_owner = true;
}

Transaction::~Transaction()
{
    if (m_owner && !m_done) m_db.rollback();
}

void Transaction::commit()
{
    if (m_owner && !m_done) m_db.commit();
    m_done = true;
}
