#pragma once

class Database;

// One SQLite transaction as a scope: begun when constructed, rolled back when left without commit(),
// by an exception or early return. Every write of the engine runs in one, so it is durable when
// commit() returns. A scope opened while another is open joins it: its commit() and its rollback are
// the outer scope's to do, so bulk work (an import) stays one transaction.
class Transaction
{
public:
    // A write takes the file's write lock at once (BEGIN IMMEDIATE), so a locked file fails here and
    // not halfway; a read only keeps one consistent view for a whole pass (BEGIN).
    enum class Kind { Write, Read };

    explicit Transaction(Database& db, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_owner = false; // false when joined to an outer scope
    bool m_done = false;
};
