#pragma once

#include "recordset.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

// A fresh copy of the shipped empty family file in a temporary folder that goes away with the object.
// An individual with the relatives' names, for the fixtures that build families; what is not given
// stays Null.
struct Person {
    QString name{};
    FieldValue sex{};
    FieldValue born{};
    FieldValue died{};
    FieldValue father{};
    FieldValue mother{};
    QStringList spouses{};
    QStringList children{};
    // Start and end of each spouse's period, stored as given.
    std::vector<std::pair<FieldValue, FieldValue>> periods{};
};

class FamilyFile
{
public:
    explicit FamilyFile(const QString& fileName = QStringLiteral("family.mdb"));
    const QString& path() const { return m_path; }
    const QString& folder() const { return m_folderPath; }

    // Adds a row straight through SQL: position -> value; positions not given stay Null.
    // Returns its rowid.
    long long addRow(const std::vector<std::pair<int, FieldValue>>& fields) const;
    long long addPerson(const Person& person) const;
    long long addNamed(const QString& name) const { return addRow({{0, name}}); }
    // Reads one field straight from the file, bypassing the engine.
    FieldValue field(long long rowid, int position) const;
    std::vector<FieldValue> row(long long rowid) const;
    long long count() const;
    // The row's place in rowid order, counted from 0.
    long long positionOf(long long rowid) const;
    // Runs a statement against the file directly, for shaping odd fixtures.
    void exec(const QString& sql) const;

private:
    QTemporaryDir m_dir;
    QString m_folderPath;
    QString m_path;
};

// Makes a file or folder read-only, or writable again. Root writes through permission bits, so for
// root it is also made immutable; false where the file system cannot do that.
bool setReadOnly(const QString& path, bool readOnly);

// A file or folder read-only for the object's lifetime, and writable again for its removal.
struct ReadOnlyFile {
    explicit ReadOnlyFile(const QString& p) : path(p), made(setReadOnly(path, true)) {}
    ~ReadOnlyFile() { setReadOnly(path, false); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    QString path;
    bool made;
};

// The path of the empty family file the build produced.
QString emptyFamilyFile();
