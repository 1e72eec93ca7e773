#pragma once

class Database;

// What the open family file was at one moment, to tell later whether something read from it still
// shows it: it differs once the file was reopened or changed, by this program or another.
struct FileStamp {
    unsigned long long opening = 0;
    long long dataVersion = 0;
    long long changes = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(Database& db);
