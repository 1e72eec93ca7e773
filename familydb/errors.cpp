#include "errors.h"

#include <sqlite3.h>

EngineError::EngineError(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toStdString())
{
}

namespace
{

QString sentenceFor(int code, const QString& message)
{
    QString what;
    switch (code & 0xff) {
    case SQLITE_READONLY:
        what = QStringLiteral("The family file is read-only, so the change was not saved.");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("The family file is locked by another program, so the change was not saved.");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("The disk is full, so the change was not saved.");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        what = QStringLiteral("The family file is damaged.");
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        what = QStringLiteral("The family file could not be read or written.");
        break;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        what = QStringLiteral("The family file refused the change.");
        break;
    default:
        what = QStringLiteral("The family file reported an error.");
        break;
    }
    return what + QStringLiteral(" (") + message + QStringLiteral(")");
}

} // namespace

StorageError::StorageError(int sqliteCode, const QString& sqliteMessage)
    : EngineError(sqliteCode, sentenceFor(sqliteCode, sqliteMessage)), m_sqliteMessage(sqliteMessage)
{
}

RecordChanged::RecordChanged(bool gone)
    : EngineError(gone ? ErrRecordDeleted : 0,
                  gone ? QStringLiteral("The family file was changed by another program: this individual's "
                                        "record is no longer in it, so the change was not saved.")
                       : QStringLiteral("The family file was changed by another program: this individual's "
                                        "record is not as it was shown, so the change was not saved. It is "
                                        "shown again as the file holds it now.")),
      m_gone(gone)
{
}
