#pragma once

#include <QString>
#include <exception>
#include <string>

// Every failure of the family-file engine, one type per kind; callers catch the kind they handle.
// description() is a sentence for the user.
class EngineError : public std::exception
{
public:
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    explicit EngineError(QString description);

private:
    QString m_description;
    std::string m_what;
};

// The engine's own failures that always say the same sentence, each a type of its own.
enum class EngineFault { NoCurrentRecord, NoSuchField, NoPendingEdit, ClosedObject };
QString faultSentence(EngineFault fault);

template <EngineFault Fault> class EngineFailure : public EngineError
{
public:
    EngineFailure() : EngineError(faultSentence(Fault)) {}
};

// An operation that needs a current record found none. The relative-entry guard drops exactly this
// failure without a message.
using NoCurrentRecord = EngineFailure<EngineFault::NoCurrentRecord>;
// A field position or name that the record does not have.
using NoSuchField = EngineFailure<EngineFault::NoSuchField>;
// Update, or a field write, without AddNew or Edit first.
using NoPendingEdit = EngineFailure<EngineFault::NoPendingEdit>;
// The recordset or its database was closed.
using ClosedObject = EngineFailure<EngineFault::ClosedObject>;

// An SQLite database that is not a family file: no table Individual, or not the family layout.
class NotAFamilyFile : public EngineError
{
public:
    explicit NotAFamilyFile(const QString& description) : EngineError(description) {}
};

// A failure reported by SQLite: a read-only or locked file, a full disk, a damaged page, a refused write.
// description() is a sentence for the user ending in SQLite's message.
class StorageError : public EngineError
{
public:
    StorageError(int sqliteCode, const QString& sqliteMessage);
    // SQLite's extended result code.
    int sqliteCode() const noexcept { return m_sqliteCode; }
    // The state of the file without what it meant for a write, for a file that could not be opened:
    // "The family file is locked by another program. (database is locked)".
    QString cause() const;

private:
    int m_sqliteCode;
    QString m_sqliteMessage;
};

// The user chose not to make a change, when what has to come before it (a backup) could not be done.
// Nothing was written; there is nothing more to tell.
class ChangeRefused : public EngineError
{
public:
    ChangeRefused() : EngineError(QStringLiteral("Nothing was changed.")) {}
};

// The record shown is no longer what the family file holds: another program changed it, or deleted it
// (gone(), perhaps with another individual put under its rowid). Nothing was written. Afterwards the
// recordset holds the record as the file has it now, or, when it is gone, no current record, and
// MoveNext goes on from where it stood.
class RecordChanged : public EngineError
{
public:
    explicit RecordChanged(bool gone);
    bool gone() const noexcept { return m_gone; }

private:
    bool m_gone;
};
