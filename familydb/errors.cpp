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
