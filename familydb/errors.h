#pragma once

#include <QString>
#include <exception>
#include <string>

// Every failure of the family-file engine. number() is the error's code, which callers may rely on:
// 3021 means "no current record", and the relative-entry guard drops exactly that one.
class EngineError : public std::exception
{
public:
    EngineError(int number, QString description);
    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    std::string m_what;
};

constexpr int ErrUpdateWithoutEdit = 3020;
constexpr int ErrNoCurrentRecord = 3021;
constexpr int ErrRecordDeleted = 3167;
constexpr int ErrNoSuchField = 3265;

class NoCurrentRecord : public EngineError
{
public:
    NoCurrentRecord() : EngineError(ErrNoCurrentRecord, QStringLiteral("No current record.")) {}
};

// A failure reported by SQLite: a read-only or locked file, a full disk, a damaged page, a refused write.
// number() is SQLite's extended result code; description() a sentence for the user with SQLite's message.
class StorageError : public EngineError
{
public:
    StorageError(int sqliteCode, const QString& sqliteMessage);
    int sqliteCode() const noexcept { return number(); }
    const QString& sqliteMessage() const noexcept { return m_sqliteMessage; }

private:
    QString m_sqliteMessage;
};
