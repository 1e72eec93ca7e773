/*
 * Builds and inspects family files with plain SQL, apart from the program's own engine. The
 * constructor copies the empty file into a temporary folder; the methods that touch rows then each
 * open their own connection and close it on return, so nothing stays locked between calls and a
 * read sees what has been committed by then. Positions count the columns of Individual from 0, and
 * the column names are looked up in the file itself. setReadOnly stands apart and takes the path
 * of a file or folder.
 */
#include "familyfile.h"

#include "recordlayout.h"

#include <QFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

SQLite::Database openDirect(const QString& path)
{
    // Without OPEN_CREATE a missing file throws here instead of coming into being empty.
    return SQLite::Database(path.toUtf8().constData(), SQLite::OPEN_READWRITE);
}

FieldValue valueOf(const SQLite::Column& c)
{
    if (c.isNull()) return std::nullopt;
    // The byte count keeps a text whole that has a NUL inside it.
    return QString::fromUtf8(c.getText(), c.getBytes());
}

std::vector<std::string> columnNames(SQLite::Database& db)
{
    // The rows come in column order, so a name's index in the vector is its position.
    SQLite::Statement columns(db, "SELECT name FROM pragma_table_info('Individual')");
    std::vector<std::string> names;
    while (columns.executeStep())
        names.push_back(columns.getColumn(0).getString());
    return names;
}

} // namespace

bool setReadOnly(const QString& path, bool readOnly)
{
    // An immutable file takes no new permissions: the mode is set while the flag is off.
    const auto setMode = [&] {
        QFile::setPermissions(path, readOnly ? QFile::ReadOwner | QFile::ExeOwner
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Locking sets the mode before the flag; unlocking as root leaves it to the end, once the flag
    // is cleared. Any other user has no flag to handle and is done after this.
    if (readOnly || geteuid() != 0) setMode();
    if (geteuid() != 0) return true;
    // A read-only descriptor is enough to reach the flags, and is the only kind a folder can be
    // opened with.
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first, so that only the immutable bit changes and the others go
    // back as they were. If the read fails, nothing is written.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    if (!readOnly) setMode();
    return ok;
}

QString emptyFamilyFile()
{
    return QStringLiteral(QUENDRY_EMPTY_FAMILY);
}

FamilyFile::FamilyFile(const QString& fileName)
{
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    m_folderPath = m_dir.path();
    m_path = m_dir.filePath(fileName);
    if (!QFile::copy(emptyFamilyFile(), m_path))
        throw std::runtime_error("cannot copy the empty family file");
    // QFile::copy carries the source's permissions over, so the copy is made writable whatever the
    // source allows.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

long long FamilyFile::addRow(const std::vector<std::pair<int, FieldValue>>& fields) const
{
    SQLite::Database db = openDirect(m_path);
    // Name is NOT NULL in the shipped layout, so every row starts with a name.
    QString name = QStringLiteral("?");
    for (const auto& [position, value] : fields)
        if (position == 0 && value) name = *value;
    SQLite::Statement add(db, "INSERT INTO Individual (Name) VALUES (?)");
    add.bind(1, name.toStdString());
    add.exec();
    const long long rowid = db.getLastInsertRowid();
    const std::vector<std::string> names = columnNames(db);
    for (const auto& [position, value] : fields) {
        if (position == 0) continue;
        // A column name cannot be a bound parameter, so it is quoted into the statement. at()
        // throws for a position past the last column.
        SQLite::Statement set(db, "UPDATE Individual SET \"" + names.at(position) + "\" = ? WHERE rowid = ?");
        if (value)
            set.bind(1, value->toStdString());
        else
            set.bind(1);
        set.bind(2, static_cast<int64_t>(rowid));
        set.exec();
    }
    return rowid;
}

// A rowid with no record gives an empty vector, where a record gives one entry a column, Null ones
// included.
std::vector<FieldValue> FamilyFile::row(long long rowid) const
{
    SQLite::Database db = openDirect(m_path);
    SQLite::Statement select(db, "SELECT * FROM Individual WHERE rowid = ?");
    select.bind(1, static_cast<int64_t>(rowid));
    std::vector<FieldValue> values;
    if (select.executeStep())
        for (int i = 0; i < select.getColumnCount(); ++i)
            values.push_back(valueOf(select.getColumn(i)));
    return values;
}

FieldValue FamilyFile::field(long long rowid, int position) const
{
    // at() throws both for a rowid with no record and for a position past the last column.
    return row(rowid).at(position);
}

long long FamilyFile::count() const
{
    SQLite::Database db = openDirect(m_path);
    return db.execAndGet("SELECT count(*) FROM Individual").getInt64();
}

long long FamilyFile::positionOf(long long rowid) const
{
    SQLite::Database db = openDirect(m_path);
    // count(*) yields a row even when nothing matches, so the step needs no check. With rowids 2,
    // 5 and 9, rowid 5 gives 1.
    SQLite::Statement before(db, "SELECT count(*) FROM Individual WHERE rowid < ?");
    before.bind(1, static_cast<int64_t>(rowid));
    before.executeStep();
    return before.getColumn(0).getInt64();
}

void FamilyFile::exec(const QString& sql) const
{
    SQLite::Database db = openDirect(m_path);
    db.exec(sql.toUtf8().constData());
}

long long FamilyFile::addPerson(const Person& person) const
{
    std::vector<std::pair<int, FieldValue>> fields{
        {NameField.position, person.name},     {SexField.position, person.sex},
        {BirthDayField.position, person.born}, {DeathDayField.position, person.died},
        {FatherPosition, person.father},       {MotherPosition, person.mother}};
    // Spouse i and period i go by the same index, which keeps a marriage's dates beside its name.
    for (int i = 0; i < person.spouses.size(); ++i)
        fields.emplace_back(SpouseSlots.base + i, person.spouses[i]);
    for (std::size_t i = 0; i < person.periods.size(); ++i) {
        fields.emplace_back(periodStartPosition(static_cast<int>(i)), person.periods[i].first);
        fields.emplace_back(periodEndPosition(static_cast<int>(i)), person.periods[i].second);
    }
    for (int i = 0; i < person.children.size(); ++i)
        fields.emplace_back(ChildSlots.base + i, person.children[i]);
    // One insert: the families of the tree tests have hundreds of people.
    SQLite::Database db = openDirect(m_path);
    const std::vector<std::string> names = columnNames(db);
    // Both strings grow in step, one column and one mark a field: two fields give two quoted names
    // and "?,?".
    std::string list, marks;
    for (const auto& field : fields) {
        list += (list.empty() ? "\"" : ",\"") + names.at(field.first) + "\"";
        marks += marks.empty() ? "?" : ",?";
    }
    SQLite::Statement add(db, "INSERT INTO Individual (" + list + ") VALUES (" + marks + ")");
    // SQLite counts parameters from 1, so field i is bound at i + 1.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].second)
            add.bind(static_cast<int>(i) + 1, fields[i].second->toStdString());
        else
            add.bind(static_cast<int>(i) + 1);
    }
    add.exec();
    return db.getLastInsertRowid();
}
