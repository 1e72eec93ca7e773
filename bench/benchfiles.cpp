/*
 * Supplies the benchmarks with family files and runs bare SQLite on them. The data folder is set
 * once at the start, and the other paths derive from it: the generated files are looked up there
 * by size, and copies for writing go to a work folder inside it, which is removed at the end.
 * BareDb and BareStatement wrap a connection and a statement, turning the SQLite errors they check
 * into exceptions.
 */
#include "benchfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace
{

std::string& folderSetting()
{
    static std::string folder;
    return folder;
}

// One folder for each run, so that two benchmark programs given the same data folder never write the
// same scratch file.
fs::path workFolder()
{
    return fs::path(familyFolder()) / ("work-" + std::to_string(::getpid()));
}

// Copies and flushes the copy to disk, so that the first durable commit on it does not pay for
// writing out the whole file.
void copyDurably(const std::string& source, const fs::path& copy)
{
    // Overwriting matters to freshCopy(), which uses the same file name each time.
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    // A read-only descriptor is enough: fsync writes out the file's data whichever descriptor
    // wrote it.
    const int fd = ::open(copy.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + copy.string());
    ::close(fd);
}

} // namespace

void setFamilyFolder(std::string folder)
{
    folderSetting() = std::move(folder);
}

const std::string& familyFolder()
{
    return folderSetting();
}

void removeWorkFiles()
{
    // With an error code given, a failed removal does not throw.
    std::error_code ignored;
    fs::remove_all(workFolder(), ignored);
}

void FamilySizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

std::string familyFile(benchmark::State& state)
{
    const fs::path path = fs::path(familyFolder()) / ("family-" + std::to_string(state.range(0)) + ".mdb");
    if (familyFolder().empty() || !fs::exists(path)) {
        // The skipped benchmark still returns here, so callers test for the empty path before they
        // use it.
        state.SkipWithError("family file missing: give --data=DIR (bench/run makes the files)");
        return {};
    }
    return path.string();
}

std::string scratchFile(benchmark::State& state)
{
    // Benchmarks of one size share the copy, so each finds the changes that earlier ones wrote to
    // it.
    static std::map<long long, std::string> made;
    const std::string source = familyFile(state);
    if (source.empty()) return {};
    auto [it, inserted] = made.try_emplace(state.range(0));
    if (inserted) {
        fs::create_directories(workFolder());
        it->second = (workFolder() / ("scratch-" + std::to_string(state.range(0)) + ".mdb")).string();
        copyDurably(source, it->second);
    }
    return it->second;
}

// There is one fresh copy at a time: close the previous one before calling this again, as its file
// is overwritten in place.
std::string freshCopy(const std::string& source)
{
    fs::create_directories(workFolder());
    const fs::path copy = workFolder() / "fresh.mdb";
    copyDurably(source, copy);
    return copy.string();
}

std::vector<std::string> sampleNames(const std::string& path, int count)
{
    BareDb db(path);
    BareStatement rows(db, "SELECT count(*) FROM Individual");
    rows.step();
    const sqlite3_int64 total = sqlite3_column_int64(rows.get(), 0);
    rows.reset();
    BareStatement nth(db, "SELECT Name FROM Individual ORDER BY rowid LIMIT 1 OFFSET ?");
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing keeps the spread even: with 1000 records and 64 names, i =
        // 63 gives offset 984, where dividing first would give 945. The offset stays below the
        // total. With fewer records than names some repeat, and an empty table gives no names.
        nth.bind(1, static_cast<sqlite3_int64>(total * i / count));
        if (nth.step()) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(nth.get(), 0)));
        nth.reset();
    }
    return names;
}

void resetPeakMemory()
{
    // Writing 5 sets the high-water mark back to what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel gives this line in kB, so 2048 becomes 2; stod skips the leading blanks and
        // stops before the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// ---- BareDb ---------------------------------------------------------------------------------------

BareDb::BareDb(const std::string& path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail();
    sqlite3_busy_timeout(m_db, 1000);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    exec("PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE");
}

BareDb::~BareDb()
{
    // sqlite3_close refuses while statements are unfinalized, so each BareStatement must be
    // destroyed before its BareDb. Declaring it after the BareDb in the same scope ensures that.
    sqlite3_close(m_db);
}

void BareDb::exec(const char* sql) const
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

void BareDb::fail() const
{
    throw std::runtime_error(sqlite3_errmsg(m_db));
}

// Keeps a reference to the connection for reporting errors, so the BareDb must outlive the
// statement.
BareStatement::BareStatement(const BareDb& db, const char* sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK) db.fail();
}

BareStatement::~BareStatement()
{
    sqlite3_finalize(m_statement);
}

bool BareStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    // Leaves the statement ready for new bindings; after a row the caller has to reset it first.
    // The reset keeps the failed step's error, so fail() still reports it.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE) m_db.fail();
    return false;
}

void BareStatement::bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void readRow(const BareStatement& statement, BareRow& row)
{
    const int columns = sqlite3_column_count(statement.get());
    row.resize(columns);
    for (int i = 0; i < columns; ++i) {
        // The text is fetched before its byte count, so that the count is that of the UTF-8 form.
        // A null pointer means Null, while empty text gives an empty QString. The row is reused
        // between calls, so Null has to clear the value left from the previous one.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
        if (text)
            row[i] = QString::fromUtf8(text, sqlite3_column_bytes(statement.get(), i));
        else
            row[i].reset();
    }
}
