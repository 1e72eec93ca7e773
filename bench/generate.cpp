// quendry-generate N OUT.mdb [EMPTY.mdb]: writes a family file of N individuals for the benchmarks.
// It starts from a copy of the shipped empty file, so the layout is exactly the program's, and fills
// it in one transaction. The same N always gives the same file.

#include "recordlayout.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// pick takes each list's length from its array type, so an entry can be added without touching
// other code. It also shifts what later draws select, so a changed list gives a different file for
// the same N.
const char* const MaleNames[] = {
    "James", "John",   "Robert", "Michael",  "William", "David",   "Richard", "Joseph", "Thomas", "Charles",
    "Henry", "George", "Edward", "Walter",   "Arthur",  "Albert",  "Frank",   "Harold", "Samuel", "Peter",
    "Paul",  "Mark",   "Daniel", "Matthew",  "Anthony", "Hans",    "Karl",    "Johann", "Pierre", "Jean",
    "Louis", "Marco",  "Luca",   "Giovanni", "Pedro",   "Jose",    "Miguel",  "Sven",   "Lars",   "Erik",
    "Olaf",  "Jan",    "Pieter", "Willem",   "Sean",    "Patrick", "Liam",    "Ivan",   "Dmitri", "Andrzej"};
const char* const FemaleNames[] = {
    "Mary",    "Anna",  "Elizabeth", "Margaret", "Sarah",   "Emma",   "Alice",   "Catherine", "Jane",
    "Helen",   "Ruth",  "Martha",    "Clara",    "Louise",  "Rose",   "Grace",   "Ellen",     "Frances",
    "Agnes",   "Edith", "Dorothy",   "Florence", "Ida",     "Bertha", "Maria",   "Sophie",    "Marie",
    "Julia",   "Lucia", "Carmen",    "Isabel",   "Teresa",  "Ingrid", "Astrid",  "Karin",     "Greta",
    "Johanna", "Elsa",  "Aoife",     "Siobhan",  "Bridget", "Olga",   "Natalia", "Irena",     "Zofia",
    "Hanna",   "Eva",   "Lena",      "Nora",     "Ada"};
// Entries with a quote, a space or a non-ASCII letter need no escaping, because names reach SQLite
// as bound UTF-8 text and are never spliced into the SQL.
const char* const Surnames[] = {
    "Smith",     "Johnson",  "Brown",    "Taylor",  "Miller",    "Wilson",    "Moore",     "Clark",
    "Walker",    "Hall",     "Young",    "King",    "Wright",    "Baker",     "Carter",    "Turner",
    "Parker",    "Evans",    "Morris",   "Cooper",  "Ward",      "Hughes",    "Price",     "Bennett",
    "Wood",      "Barnes",   "Ross",     "Fisher",  "Mason",     "Webb",      "Müller",    "Schmidt",
    "Schneider", "Fischer",  "Weber",    "Meyer",   "Wagner",    "Becker",    "Hoffmann",  "Keller",
    "Martin",    "Bernard",  "Dubois",   "Durand",  "Lefebvre",  "Moreau",    "Laurent",   "Rossi",
    "Russo",     "Ferrari",  "Esposito", "Bianchi", "Romano",    "Garcia",    "Fernandez", "Lopez",
    "Martinez",  "Sanchez",  "Perez",    "Gomez",   "Andersson", "Johansson", "Karlsson",  "Nilsson",
    "Larsen",    "Hansen",   "Jensen",   "Nielsen", "de Vries",  "van Dijk",  "Jansen",    "Bakker",
    "Visser",    "O'Neill",  "O'Brien",  "Murphy",  "Kelly",     "Walsh",     "Byrne",     "Ryan",
    "Novak",     "Kowalski", "Nowak",    "Horvath", "Ivanov",    "Petrov",    "Popescu",   "Papadopoulos",
    "Silva",     "Santos"};
const char* const Places[] = {
    "Boston",    "Dublin",  "Cork",      "Liverpool", "York",      "Bristol",   "Glasgow",     "Hamburg",
    "Bremen",    "Munich",  "Zürich",    "Lyon",      "Bordeaux",  "Turin",     "Naples",      "Porto",
    "Seville",   "Bergen",  "Uppsala",   "Aarhus",    "Utrecht",   "Leiden",    "Kraków",      "Brno",
    "Graz",      "Quebec",  "Halifax",   "Chicago",   "Milwaukee", "St. Louis", "New Orleans", "Philadelphia",
    "Baltimore", "Toronto", "Melbourne", "Adelaide"};
const char* const Remarks[] = {"Farmer all his life.", "Emigrated with two brothers.",
                               "Baptism record lost in the fire.",
                               "Served as a schoolteacher.\nMoved to the city in later years.",
                               "Name spelled differently in the census."};

template <class T, std::size_t N> constexpr std::size_t countOf(T (&)[N])
{
    return N;
}

// The seed is fixed and the C++ standard fixes the sequence of mt19937_64, which keeps runs
// repeatable. Any draw added, removed or moved changes everything generated after it.
class Random
{
public:
    // The remainder is used instead of a standard distribution, whose results differ between
    // library implementations. n must not be zero.
    unsigned below(std::size_t n) { return static_cast<unsigned>(m_engine() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <class T, std::size_t N> const char* pick(T (&list)[N]) { return list[below(N)]; }
    // A count drawn from weights per mille, index = count.
    template <std::size_t N> int weighted(const std::array<int, N>& perMille)
    {
        // Weights are subtracted from a draw of 0 to 999 until it goes negative. With
        // SpouseWeights, 850 becomes 550, then 30, then -100, giving 2. The weights must add up to
        // 1000, or the shortfall lands on the final return of 0.
        int r = static_cast<int>(below(1000));
        for (std::size_t i = 0; i < N; ++i) {
            if ((r -= perMille[i]) < 0) return static_cast<int>(i);
        }
        return 0;
    }

private:
    std::mt19937_64 m_engine{20261222};
};

// Mostly one spouse, a few remarried up to the five slots.
constexpr std::array<int, SpouseSlots.capacity() + 1> SpouseWeights{300, 520, 130, 35, 10, 5};
// Families of every size, a few filling all fifteen slots.
constexpr std::array<int, ChildSlots.capacity() + 1> KinWeights{220, 140, 180, 150, 100, 70, 45, 30,
                                                                20,  15,  10,  7,   5,   4,  2,  2};

std::string isoDate(int year, Random& random)
{
    // Days stop at 28 so that every month, February included, gets a valid date.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, random.below(12) + 1, random.below(28) + 1);
    return text;
}

std::string given(bool male, Random& random)
{
    return male ? random.pick(MaleNames) : random.pick(FemaleNames);
}

// A family name; some families carry two.
std::string familyName(Random& random)
{
    std::string name = random.pick(Surnames);
    if (random.chance(25)) name = name + '-' + random.pick(Surnames);
    return name;
}

std::string fullName(bool male, const std::string& surname, Random& random)
{
    std::string name = given(male, random);
    // Of all names, 40% get a second given name, 42% (70% of the rest) a middle initial, and the
    // remaining 18% neither.
    if (random.chance(40))
        name += ' ' + given(male, random);
    else if (random.chance(70))
        name += std::string(" ") + static_cast<char>('A' + random.below(26)) + '.';
    return name + ' ' + surname;
}

// A relative's name: often someone who has a record of their own, otherwise a name only.
std::string relative(bool male, const std::string& surname, const std::vector<std::string>& everyone,
                     Random& random)
{
    // A person taken from the list keeps their own name whatever male and surname say; those two
    // only shape an invented name. everyone must not be empty, which main ensures by refusing a
    // count below 1.
    if (random.chance(40)) return everyone[random.below(everyone.size())];
    return fullName(male, surname, random);
}

using Row = std::array<std::optional<std::string>, LayoutFieldCount>;

// Fields that are left unset go into the file as NULL, while a place may also be an empty string,
// so the file holds both kinds of blank. Birth, death and marriage years all derive from one birth
// year between 1700 and 1999.
void fillRow(Row& row, const std::string& name, const std::string& surname, bool male,
             const std::vector<std::string>& everyone, Random& random)
{
    // The caller reuses one row for everybody, so the previous person's values have to be cleared
    // first.
    row.fill(std::nullopt);
    row[NameField.position] = name;
    row[SexField.position] = male ? "Male" : "Female";
    const int born = 1700 + static_cast<int>(random.below(300));
    if (random.chance(85)) row[BirthDayField.position] = isoDate(born, random);
    row[BornPlaceField.position] = random.chance(10) ? "" : random.pick(Places);
    const int died = born + 20 + static_cast<int>(random.below(75));
    // A death year of 2020 or later is dropped: born in 1990 with a lifespan of 60 gives 2050, so
    // no death is recorded.
    if (died < 2020 && random.chance(80)) {
        row[DeathDayField.position] = isoDate(died, random);
        row[DeadPlaceField.position] = random.chance(10) ? "" : random.pick(Places);
    }
    if (random.chance(10)) row[RemarkField.position] = random.pick(Remarks);
    if (random.chance(80)) {
        row[FatherPosition] = relative(true, surname, everyone, random);
        row[MotherPosition] = relative(false, familyName(random), everyone, random);
    }
    const int spouses = random.weighted(SpouseWeights);
    // The year moves on through the loop so that periods follow each other without overlapping.
    // Born in 1800 with a draw of 5, the first starts in 1823; a draw of 9 ends it in 1833, and
    // the next starts in 1834.
    int married = born + 18 + static_cast<int>(random.below(15));
    for (int i = 0; i < spouses; ++i) {
        row[SpouseSlots.base + i] = relative(!male, familyName(random), everyone, random);
        if (random.chance(85)) row[periodStartPosition(i)] = isoDate(married, random);
        married += 1 + static_cast<int>(random.below(20));
        // A marriage followed by another gets an end date every time; the last one gets it in 40%
        // of cases.
        if (i + 1 < spouses || random.chance(40)) row[periodEndPosition(i)] = isoDate(married, random);
        ++married;
    }
    // Without a spouse there are no children. The weights run from 0 to the slot capacity, so the
    // count cannot run past the child slots.
    const int children = spouses ? random.weighted(KinWeights) : 0;
    for (int i = 0; i < children; ++i)
        row[ChildSlots.base + i] = relative(random.chance(50), surname, everyone, random);
    // Siblings share the children's weights, so the sibling slots must have room for as many
    // entries as ChildSlots.
    const int siblings = random.weighted(KinWeights);
    for (int i = 0; i < siblings; ++i)
        row[SiblingSlots.base + i] = relative(random.chance(50), surname, everyone, random);
}

class Sqlite
{
public:
    explicit Sqlite(const std::string& path)
    {
        // Without the create flag, a missing file is an error instead of a new database lacking
        // the Individual table.
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail();
    }
    // SQLite will not close a connection that still has unfinalized statements, so each Statement
    // must be destroyed before its Sqlite. Declaring it later in the same scope ensures that.
    ~Sqlite() { sqlite3_close(m_db); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;
    void exec(const std::string& sql)
    {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
    sqlite3* handle() const { return m_db; }
    // The exception copies the message, so it stays readable after unwinding has closed the
    // connection.
    [[noreturn]] void fail() const { throw std::runtime_error(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db = nullptr;
};

class Statement
{
public:
    Statement(Sqlite& db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK) db.fail();
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }
    // True means a row is ready to read and false that the statement has finished; any other
    // result throws.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) m_db.fail();
        return rc == SQLITE_ROW;
    }

private:
    Sqlite& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

struct Index {
    std::string name;
    std::string definition;
};

// The empty file's indexes on Individual, so they can be built in one pass after the rows instead of
// growing row by row.
std::vector<Index> indexes(Sqlite& db)
{
    std::vector<Index> found;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY constraints have no SQL text and
    // cannot be dropped, hence the NULL test.
    Statement query(db, "SELECT name, sql FROM sqlite_schema "
                        "WHERE type = 'index' AND tbl_name = 'Individual' AND sql IS NOT NULL");
    // The returned pointer is only good until the next step, so Index copies the text into its own
    // strings.
    auto text = [&](int column) {
        return reinterpret_cast<const char*>(sqlite3_column_text(query.get(), column));
    };
    while (query.step())
        found.push_back({text(0), text(1)});
    return found;
}

void fill(const std::string& path, long count)
{
    Sqlite db(path);
    // A file that is being made needs no journal: an interrupted run leaves only the temporary file.
    db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144");
    // The definitions have to be read before the drop, which removes them from the schema table.
    const std::vector<Index> rebuilt = indexes(db);
    db.exec("BEGIN");
    for (const Index& index : rebuilt)
        db.exec("DROP INDEX \"" + index.name + '"');

    Random random;
    // Everyone is named before any row is written, so a row can refer to people whose own rows
    // come later. The three vectors share one index per person.
    std::vector<std::string> everyone(static_cast<std::size_t>(count));
    std::vector<std::string> surnames(everyone.size());
    std::vector<bool> male(everyone.size());
    for (std::size_t i = 0; i < everyone.size(); ++i) {
        male[i] = random.chance(50);
        surnames[i] = familyName(random);
        everyone[i] = fullName(male[i], surnames[i], random);
    }

    // No columns are named, so the values must match the table's columns in number and order; row
    // positions come from the record layout.
    std::string insert = "INSERT INTO Individual VALUES (?";
    for (int i = 1; i < LayoutFieldCount; ++i)
        insert += ",?";
    insert += ')';
    Statement statement(db, insert.c_str());
    Row row;
    for (std::size_t i = 0; i < everyone.size(); ++i) {
        fillRow(row, everyone[i], surnames[i], male[i], everyone, random);
        // SQLITE_STATIC makes SQLite read the row's strings in place, so the row must stay
        // unchanged until step returns. A reset keeps old bindings, so every column is bound
        // again, absent ones to NULL. Parameters count from 1, hence c + 1.
        for (int c = 0; c < LayoutFieldCount; ++c) {
            if (row[c])
                sqlite3_bind_text(statement.get(), c + 1, row[c]->data(), static_cast<int>(row[c]->size()),
                                  SQLITE_STATIC);
            else
                sqlite3_bind_null(statement.get(), c + 1);
        }
        statement.step();
        sqlite3_reset(statement.get());
    }
    for (const Index& index : rebuilt)
        db.exec(index.definition);
    db.exec("COMMIT");
}

std::string defaultEmptyFile()
{
#ifdef QUENDRY_EMPTY_FAMILY
    return QUENDRY_EMPTY_FAMILY;
#else
    return {};
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s N OUT.mdb [EMPTY.mdb]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    // Trailing characters, as in "12x", are refused, and an argument without digits parses as 0
    // and fails the second test.
    if (*end != '\0' || count < 1) {
        std::fprintf(stderr, "%s: N must be a positive number\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[2];
    const std::filesystem::path empty = argc == 4 ? argv[3] : defaultEmptyFile();
    // The work happens beside the target, on the same file system, so the final rename can put the
    // finished file in place without copying. A failed run leaves an existing OUT.mdb as it was.
    const std::filesystem::path temporary = out.string() + ".part";
    try {
        std::filesystem::copy_file(empty, temporary, std::filesystem::copy_options::overwrite_existing);
        // The connection is closed by the time fill returns, so the rename moves a complete file.
        fill(temporary.string(), count);
        std::filesystem::rename(temporary, out);
    } catch (const std::exception& e) {
        // The error code overload keeps a failed cleanup from throwing out of the handler and
        // hiding the first error.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
