// The search index and the relationship finder on large families, beside bare SQLite doing the same
// work: a LIKE-prefix query on a table of name words for each key typed, a scan of the names for the
// index build, and the same finds by name up the same ancestors for How related. FTS5 is measured as
// the other way the index could have been kept.

#include "benchfiles.h"

#include "family.h"
#include "relationship.h"
#include "searchindex.h"
#include "soundex.h"

#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

namespace
{

// Times the application's search and relationship code and its bare counterparts by wall clock, at
// sizes 100,000 and 1,000,000. Each benchmark gets its file's path from the size in its state,
// opens it through OpenFamily or BareDb, and prepares outside the loop what is not to be measured.
// The key searches share the list from keystrokes and report through perKey; the relationship runs
// share askedPairs, which hands both sides the same people. Word tables, deep families and cousin
// pairs are made once and kept for later runs.
void LargeSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Each key of typing the first letters of the given name and of the surname of a few names spread
// over the file: "j", "jo", "joh", "joh ", "joh s" … One iteration types them all, so both sides of a
// twin type the same keys; the time per key is the counter per_key.
std::vector<std::string> keystrokes(const std::string& path)
{
    std::vector<std::string> keys;
    for (const std::string& name : sampleNames(path, 4)) {
        const QStringList words = QString::fromStdString(name).split(u' ', Qt::SkipEmptyParts);
        // Three letters of the first word, a space and four of the last: "Ann Mary Brown" gives
        // "ann brow", so eight keys from "a" to the whole. A name of one word serves as both:
        // "Anna" gives "ann anna".
        const std::string typed =
            (words.first().left(3) + u' ' + words.last().left(4)).toLower().toStdString();
        for (std::size_t n = 1; n <= typed.size(); ++n)
            keys.push_back(typed.substr(0, n));
    }
    return keys;
}

struct OpenFamily {
    explicit OpenFamily(const std::string& path) : db(Database::OpenDatabase(QString::fromStdString(path))) {}
    std::unique_ptr<Database> db;
};

void BM_SearchIndexBuild(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    OpenFamily family(path);
    resetPeakMemory();
    for (auto _ : state) {
        const SearchIndex index(*family.db);
        benchmark::DoNotOptimize(index.size());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SearchIndexBuild)->Apply(LargeSizes);

void BM_BareSearchIndexBuild(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    BareStatement names(db, "SELECT rowid, Name FROM Individual ORDER BY rowid");
    for (auto _ : state) {
        std::size_t bytes = 0;
        // Asking for the length and the text makes SQLite read each name. "Ann" adds 3 + 1, a NULL
        // name adds 0. The scan runs to its end, so the next iteration starts again at the first
        // row.
        while (names.step())
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(names.get(), 1)) +
                     (sqlite3_column_text(names.get(), 1) != nullptr);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BareSearchIndexBuild)->Apply(LargeSizes);

void perKey(benchmark::State& state, std::size_t keys, double found)
{
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["found_per_key"] = found / static_cast<double>(state.iterations() * keys);
}

void BM_SearchKey(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    OpenFamily family(path);
    const SearchIndex index(*family.db);
    const std::vector<std::string> keys = keystrokes(path);
    std::vector<std::uint32_t> rows;
    index.sort(rows, SearchColumn::Name, true); // the column's order is made once, on first use
    double found = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) {
            rows = index.find(SearchTerms::parse(QString::fromStdString(key)), false);
            index.sort(rows, SearchColumn::Name, true);
            found += static_cast<double>(rows.size());
        }
    }
    perKey(state, keys.size(), found);
}
BENCHMARK(BM_SearchKey)->Apply(LargeSizes);

// The bare twin's table of name words, folded to lower case, made once beside the family file.
std::string wordsFile(const std::string& path)
{
    // The finished name stands for a complete table: the work is done under ".part" and renamed
    // only after both databases are closed. A table that exists is used as it is, so a change to
    // the folding or splitting shows only after the old file is deleted.
    const std::string words = path + ".words";
    if (std::filesystem::exists(words)) return words;
    const std::string making = words + ".part";
    std::filesystem::remove(making);
    {
        sqlite3* out = nullptr;
        sqlite3_open(making.c_str(), &out);
        // One transaction holds all the inserts; without it SQLite would commit each word to disk
        // separately.
        sqlite3_exec(out, "CREATE TABLE words (word TEXT, rid INTEGER); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* add = nullptr;
        sqlite3_prepare_v2(out, "INSERT INTO words VALUES (?, ?)", -1, &add, nullptr);
        BareDb db(path);
        BareStatement names(db, "SELECT rowid, Name FROM Individual");
        while (names.step()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 1));
            if (!text) continue;
            for (const QString& word : FoldedText(QString::fromUtf8(text)).split(u' ', Qt::SkipEmptyParts)) {
                const QByteArray utf8 = word.toUtf8();
                sqlite3_bind_text(add, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(add, 2, sqlite3_column_int64(names.get(), 0));
                sqlite3_step(add);
                sqlite3_reset(add);
            }
        }
        sqlite3_finalize(add);
        // Made after the rows are in, the index is built in one go rather than kept up at each
        // insert. The insert statement is already finalized, as sqlite3_close refuses a connection
        // that still has statements.
        sqlite3_exec(out, "CREATE INDEX words_word ON words (word); COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(out);
    }
    std::filesystem::rename(making, words);
    return words;
}

void BM_BareSearchKey(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(wordsFile(path));
    // SQLite can answer a LIKE prefix from an ordinary index only when LIKE heeds case. This costs
    // no matches by case, since the words are folded and the keys are in lower case.
    db.exec("PRAGMA case_sensitive_like = ON");
    const std::vector<std::string> keys = keystrokes(path);
    std::map<std::size_t, std::unique_ptr<BareStatement>> queries;
    double found = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) {
            const QStringList words = QString::fromStdString(key).split(u' ', Qt::SkipEmptyParts);
            // Queries are kept by number of words and prepared on first use. "joh s" has two, so
            // it takes two SELECTs joined by INTERSECT, with "joh%" and "s%" bound: only people
            // with a word for each prefix remain.
            auto& query = queries[static_cast<std::size_t>(words.size())];
            if (!query) {
                std::string sql;
                for (qsizetype i = 0; i < words.size(); ++i)
                    sql += (i ? " INTERSECT " : "") + std::string("SELECT rid FROM words WHERE word LIKE ?");
                query = std::make_unique<BareStatement>(db, sql.c_str());
            }
            for (qsizetype i = 0; i < words.size(); ++i)
                query->bind(static_cast<int>(i) + 1, words[i].toStdString() + "%");
            while (query->step())
                ++found;
        }
    }
    perKey(state, keys.size(), found);
}
BENCHMARK(BM_BareSearchKey)->Apply(LargeSizes);

// FTS5 over the names in memory: its build, and a prefix query per key.
struct Fts5Names {
    // Copies the names into the FTS5 table under the same rowids, in one transaction. The prefix
    // option adds indexes for prefixes of one, two and three letters; the fourth letter of a
    // surname is looked up in the main index. The family file is closed again when the constructor
    // ends.
    explicit Fts5Names(const std::string& path)
    {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(
            db,
            "CREATE VIRTUAL TABLE names USING fts5(name, tokenize = 'unicode61 remove_diacritics 2', "
            "prefix = '1 2 3'); BEGIN",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* add = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO names (rowid, name) VALUES (?, ?)", -1, &add, nullptr);
        BareDb family(path);
        BareStatement names(family, "SELECT rowid, Name FROM Individual ORDER BY rowid");
        while (names.step()) {
            sqlite3_bind_int64(add, 1, sqlite3_column_int64(names.get(), 0));
            sqlite3_bind_value(add, 2, sqlite3_column_value(names.get(), 1));
            sqlite3_step(add);
            sqlite3_reset(add);
        }
        sqlite3_finalize(add);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Fts5Names() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

void BM_Fts5IndexBuild(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    for (auto _ : state) {
        const Fts5Names fts(path);
        benchmark::DoNotOptimize(fts.db);
    }
}
BENCHMARK(BM_Fts5IndexBuild)->Apply(LargeSizes);

void BM_Fts5SearchKey(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    const Fts5Names fts(path);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(fts.db, "SELECT rowid FROM names WHERE names MATCH ?", -1, &query, nullptr);
    const std::vector<std::string> keys = keystrokes(path);
    double found = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) {
            std::string match;
            // The key "joh s" becomes "joh"* "s"*, which FTS5 joins by an implied AND. The quotes
            // keep a word with punctuation from being read as query syntax.
            for (const QString& word : QString::fromStdString(key).split(u' ', Qt::SkipEmptyParts))
                match += "\"" + word.toStdString() + "\"* ";
            sqlite3_bind_text(query, 1, match.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(query) == SQLITE_ROW)
                ++found;
            sqlite3_reset(query);
        }
    }
    sqlite3_finalize(query);
    perKey(state, keys.size(), found);
}
BENCHMARK(BM_Fts5SearchKey)->Apply(LargeSizes);

// Pairs of first cousins by their fathers, found from people spread over the file; unrelated pairs of
// neighbours in the file where too few are found. Looked for once per file.
const std::vector<std::pair<QString, QString>>& pairs(const std::string& path)
{
    static std::map<std::string, std::vector<std::pair<QString, QString>>> found;
    auto& result = found[path];
    if (!result.empty()) return result;
    BareDb db(path);
    BareStatement father(db, "SELECT Father FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    // ?1 is the grandfather and ?2 the father: the inner SELECT finds the father's brothers and
    // sisters, and the outer one takes one child who names one of them as Father.
    BareStatement cousin(db,
                         "SELECT c.Name FROM Individual c WHERE c.Father IN "
                         "(SELECT u.Name FROM Individual u WHERE u.Father = ?1 AND u.Name <> ?2) LIMIT 1");
    const auto fatherOf = [&](const std::string& name) {
        father.bind(1, name);
        std::string f;
        if (father.step()) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(father.get(), 0));
            f = t ? t : "";
            father.reset();
        }
        return f;
    };
    const std::vector<std::string> names = sampleNames(path, 40);
    for (const std::string& name : names) {
        if (result.size() == 4) break;
        const std::string f = fatherOf(name);
        const std::string grandfather = f.empty() ? f : fatherOf(f);
        if (grandfather.empty() || grandfather == "Unknown") continue;
        cousin.bind(1, grandfather);
        cousin.bind(2, f);
        if (cousin.step()) {
            result.emplace_back(QString::fromStdString(name), QString::fromUtf8(reinterpret_cast<const char*>(
                                                                  sqlite3_column_text(cousin.get(), 0))));
            cousin.reset();
        }
    }
    // With one pair found, this adds sampled names 0 and 1, then 1 and 2, then 2 and 3, to reach
    // four. It stops earlier if the names run out.
    for (std::size_t i = 1; result.size() < 4 && i < names.size(); ++i)
        result.emplace_back(QString::fromStdString(names[i - 1]), QString::fromStdString(names[i]));
    return result;
}

// A copy of the family with two people added whose ancestors are every one known for ten generations,
// and the same 1,024 at the tenth: ninth cousins by 512 couples, the most How related walks.
const std::string& deepFile(benchmark::State& state)
{
    static std::map<long long, std::string> made;
    auto [it, inserted] = made.try_emplace(state.range(0));
    if (!inserted) return it->second;
    it->second = scratchFile(state);
    if (it->second.empty()) return it->second;
    BareDb db(it->second);
    db.exec("BEGIN");
    BareStatement add(db, "INSERT INTO Individual (Name, Sex, Father, Mother) VALUES (?, ?, ?, ?)");
    // The side is left out at the last generation, so both lines name the same top ancestors.
    // Below it, person i has father 2i and mother 2i + 1 one generation up: "Deep A 2 3" has "Deep
    // A 3 6" and "Deep A 3 7". Even numbers are therefore men and odd ones women.
    const auto name = [](char side, int generation, int i) {
        return generation == RelationshipFinder::Generations
                   ? "Deep Top " + std::to_string(i)
                   : std::string("Deep ") + side + ' ' + std::to_string(generation) + ' ' + std::to_string(i);
    };
    for (const char side : {'A', 'B'}) {
        for (int generation = 0; generation <= RelationshipFinder::Generations; ++generation) {
            // The shared top was already written with side A; a second pass would add its names
            // again. That makes 2 times 1,023 people below it and 1,024 in it, 3,070 in all.
            if (generation == RelationshipFinder::Generations && side == 'B') break;
            for (int i = 0; i < 1 << generation; ++i) {
                add.bind(1, name(side, generation, i));
                add.bind(2, std::string(i % 2 ? "Female" : "Male"));
                if (generation < RelationshipFinder::Generations) {
                    add.bind(3, name(side, generation + 1, 2 * i));
                    add.bind(4, name(side, generation + 1, 2 * i + 1));
                } else {
                    // SQLite keeps bindings from one run to the next, so without these the top
                    // would get parents left from the generation before.
                    sqlite3_bind_null(add.get(), 3);
                    sqlite3_bind_null(add.get(), 4);
                }
                add.step();
            }
        }
    }
    db.exec("COMMIT");
    return it->second;
}

std::vector<std::pair<QString, QString>> askedPairs(benchmark::State& state, bool deep, std::string& path)
{
    if (deep) {
        path = deepFile(state);
        return {{QStringLiteral("Deep A 0 0"), QStringLiteral("Deep B 0 0")}};
    }
    path = familyFile(state);
    return path.empty() ? std::vector<std::pair<QString, QString>>() : pairs(path);
}

void howRelated(benchmark::State& state, bool showAll, bool deep)
{
    std::string path;
    const auto asked = askedPairs(state, deep, path);
    if (path.empty()) return;
    OpenFamily family(path);
    std::size_t k = 0;
    double paths = 0;
    resetPeakMemory();
    for (auto _ : state) {
        // The pairs take turns: with four, the index goes 0, 1, 2, 3 and round again, while a deep
        // run repeats its one pair. The finder is made anew inside the timed loop, so nothing it
        // holds itself helps the next iteration.
        const auto& [first, second] = asked[k++ % asked.size()];
        RelationshipFinder finder(*family.db);
        if (showAll)
            paths += static_cast<double>(finder.all(first, second).size());
        else
            benchmark::DoNotOptimize(finder.closest(first, second));
    }
    state.counters["peak_MB"] = peakMegabytes();
    if (showAll) state.counters["paths"] = paths / static_cast<double>(state.iterations());
}

void BM_HowRelated(benchmark::State& state)
{
    howRelated(state, false, false);
}
BENCHMARK(BM_HowRelated)->Apply(LargeSizes);

void BM_HowRelatedShowAll(benchmark::State& state)
{
    howRelated(state, true, false);
}
BENCHMARK(BM_HowRelatedShowAll)->Apply(LargeSizes);

void BM_HowRelatedTenGenerations(benchmark::State& state)
{
    howRelated(state, false, true);
}
BENCHMARK(BM_HowRelatedTenGenerations)->Apply(LargeSizes);

void BM_HowRelatedTenGenerationsShowAll(benchmark::State& state)
{
    howRelated(state, true, true);
}
BENCHMARK(BM_HowRelatedTenGenerationsShowAll)->Apply(LargeSizes);

// The same finds by name: each person's parents and spouses, ten generations up from both people and
// from each spouse of either, each name looked up once, and the common ancestors met.
void bareHowRelated(benchmark::State& state, bool deep)
{
    std::string path;
    const auto asked = askedPairs(state, deep, path);
    if (path.empty()) return;
    BareDb db(path);
    BareStatement find(db,
                       "SELECT Father, Mother, Spouse1, Spouse2, Spouse3, Spouse4, Spouse5 FROM Individual "
                       "WHERE Name = ? ORDER BY rowid LIMIT 2");
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& [first, second] = asked[k++ % asked.size()];
        std::map<std::string, std::vector<std::string>> seen; // name -> father, mother, spouses
        // Always returns seven strings: 0 is the father, 1 the mother, 2 to 6 the spouses. A name
        // not in the file gives seven empty ones and is not looked up again. Later additions do
        // not move a std::map entry, so the reference stays good.
        const auto relatives = [&](const std::string& name) -> const std::vector<std::string>& {
            auto [it, made] = seen.try_emplace(name);
            if (!made) return it->second;
            find.bind(1, name);
            if (find.step()) {
                for (int c = 0; c < 7; ++c) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(find.get(), c));
                    it->second.emplace_back(t ? t : "");
                }
                // LIMIT 2 lets this step look for a second person of the same name; what it finds
                // is not used, only the work is counted.
                find.step();
            }
            find.reset();
            it->second.resize(7);
            return it->second;
        };
        // Walks up generation by generation, with the growing list as its own queue, read by index
        // because adding may move the elements. Someone reached by two lines is listed twice; a
        // full tree of ten generations gives 1 + 2 + 4 up to 1,024, or 2,047 entries. Empty and
        // "Unknown" parents end a line.
        const auto ancestors = [&](const std::string& from) {
            std::vector<std::pair<std::string, int>> up{{from, 0}};
            for (std::size_t at = 0; at < up.size(); ++at) {
                if (up[at].second == RelationshipFinder::Generations) continue;
                const std::vector<std::string> r = relatives(up[at].first);
                for (int p = 0; p < 2; ++p)
                    if (!r[p].empty() && r[p] != "Unknown") up.emplace_back(r[p], up[at].second + 1);
            }
            return up;
        };
        std::vector<std::string> starts{first.toStdString(), second.toStdString()};
        // The braces copy the two names first, because push_back below may move what starts holds.
        for (const std::string& who : {starts[0], starts[1]})
            for (int s = 2; s < 7; ++s)
                if (const std::string spouse = relatives(who)[s]; !spouse.empty()) starts.push_back(spouse);
        std::unordered_set<std::string> common;
        const auto a = ancestors(starts[0]);
        std::unordered_set<std::string> left;
        for (const auto& [name, depth] : a)
            left.insert(name);
        // The second person and all the spouses are compared with the first person's ancestors;
        // the set keeps a shared ancestor once, however many lines reach it.
        for (std::size_t i = 1; i < starts.size(); ++i)
            for (const auto& [name, depth] : ancestors(starts[i]))
                if (left.count(name)) common.insert(name);
        benchmark::DoNotOptimize(common.size());
    }
}

void BM_BareHowRelated(benchmark::State& state)
{
    bareHowRelated(state, false);
}
BENCHMARK(BM_BareHowRelated)->Apply(LargeSizes);

// The bare walk gathers every common ancestor in either case, so this is the same work as
// BM_BareHowRelated, set beside the run that lists all paths.
void BM_BareHowRelatedShowAll(benchmark::State& state)
{
    bareHowRelated(state, false);
}
BENCHMARK(BM_BareHowRelatedShowAll)->Apply(LargeSizes);

void BM_BareHowRelatedTenGenerations(benchmark::State& state)
{
    bareHowRelated(state, true);
}
BENCHMARK(BM_BareHowRelatedTenGenerations)->Apply(LargeSizes);

void BM_BareHowRelatedTenGenerationsShowAll(benchmark::State& state)
{
    bareHowRelated(state, true);
}
BENCHMARK(BM_BareHowRelatedTenGenerationsShowAll)->Apply(LargeSizes);

} // namespace
