#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class Database;

// Backups of a family file, written beside it as "Family backup 2027-01-01 09-30-00.mdb", so that a
// file manager sorts them by date. The last five are kept.
inline constexpr int KeptBackups = 5;

struct Backup {
    QString path;
    QDateTime made;
};

// Writes a backup of the open family file with SQLite's online backup, consistent even while another
// program writes, under a temporary name that takes the backup's only once it is whole; then lets the
// oldest beyond five go. Throws StorageError when the backup cannot be written (a full disk, a
// read-only folder), and the file is as it was. Gives the backup's path.
QString WriteBackup(Database& db);
// The backups of the family file at this path, newest first.
std::vector<Backup> ListBackups(const QString& familyPath);
// The number of individuals a backup holds; -1 when it cannot be read.
long long IndividualsIn(const QString& backupPath);
// The path of the open family file.
QString FamilyPath(Database& db);
