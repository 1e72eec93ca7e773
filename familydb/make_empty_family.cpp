// Build step: writes the empty family file that ships beside the program, from the schema.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCHEMA.sql OUT.mdb\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream schema;
    schema << in.rdbuf();
    // SQLITE_OPEN_CREATE opens a file that already exists as it is, and the schema would then run
    // against its old tables.
    std::remove(argv[2]);
    sqlite3* db = nullptr;
    char* error = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // When the open itself failed, error is still null and the message comes from the handle,
        // which SQLite normally supplies even then and which still has to be closed.
        std::fprintf(stderr, "%s: %s\n", argv[2], error ? error : sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
