/*
 * Builds the user's sentence for each engine failure when the exception is constructed, so reading
 * it later needs neither the database nor its connection. Fixed faults go through faultSentence,
 * while SQLite failures go through sentenceFor, which picks the state of the file, and
 * withMessage, which appends SQLite's own text in brackets. StorageError keeps the code and
 * message as well, because cause() composes a second wording from them.
 */
#include "errors.h"

#include <sqlite3.h>

// m_what is converted from the member, since the parameter has been moved from by then. This
// relies on m_description being declared before m_what.
EngineError::EngineError(QString description)
    : m_description(std::move(description)), m_what(m_description.toStdString())
{
}

QString faultSentence(EngineFault fault)
{
    switch (fault) {
    case EngineFault::NoCurrentRecord:
        return QStringLiteral("No current record.");
    case EngineFault::NoSuchField:
        return QStringLiteral("Item not found in this collection.");
    case EngineFault::NoPendingEdit:
        return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
    case EngineFault::ClosedObject:
        break;
    }
    return QStringLiteral("Object invalid or no longer set.");
}

namespace
{

struct Sentence {
    const char* state;
    bool lostChange; // the failure of a write means the change is lost
};

// The moved-file code must be compared whole and first: 1032 & 0xff is 8, plain SQLITE_READONLY,
// which would give the read-only sentence.
Sentence sentenceFor(int code)
{
    // SQLite refuses to write a file that was renamed or deleted since it was opened, as read-only.
    if (code == SQLITE_READONLY_DBMOVED)
        return {"The family file was moved or deleted after it was opened", true};
    // The low byte of an extended code is its primary code, so 517 (SQLITE_BUSY_SNAPSHOT) becomes
    // 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return {"The family file is read-only", true};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {"The family file is locked by another program", true};
    case SQLITE_FULL:
        return {"The disk is full", true};
    case SQLITE_CORRUPT:
        return {"The family file is damaged", false};
    case SQLITE_NOTADB:
        return {"The file is not a family file", false};
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return {"The family file could not be read or written", false};
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return {"The family file refused the change", false};
    default:
        return {"The family file reported an error", false};
    }
}

QString withMessage(const QString& sentence, const QString& message)
{
    return sentence + QStringLiteral(" (") + message + QStringLiteral(")");
}

// For SQLITE_FULL this gives "The disk is full, so the change was not saved. (database or disk is
// full)".
QString describe(int code, const QString& message)
{
    const Sentence s = sentenceFor(code);
    return withMessage(QLatin1String(s.state) + (s.lostChange
                                                     ? QStringLiteral(", so the change was not saved.")
                                                     : QStringLiteral(".")),
                       message);
}

} // namespace

StorageError::StorageError(int sqliteCode, const QString& sqliteMessage)
    : EngineError(describe(sqliteCode, sqliteMessage)), m_sqliteCode(sqliteCode),
      m_sqliteMessage(sqliteMessage)
{
}

// Leaves out the lost change whatever lostChange says, since a failed opening had none to lose.
QString StorageError::cause() const
{
    return withMessage(QLatin1String(sentenceFor(m_sqliteCode).state) + QLatin1Char('.'), m_sqliteMessage);
}

RecordChanged::RecordChanged(bool gone)
    : EngineError(gone ? QStringLiteral("The family file was changed by another program: this individual's "
                                        "record is no longer in it, so the change was not saved.")
                       : QStringLiteral("The family file was changed by another program: this individual's "
                                        "record is not as it was shown, so the change was not saved. It is "
                                        "shown again as the file holds it now.")),
      m_gone(gone)
{
}
