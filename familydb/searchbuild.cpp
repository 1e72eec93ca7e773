// Reading the search index: the rows in a few rowid ranges side by side, each on a connection of its
// own, then put together in file order.

#include "processors.h"
#include "recordset.h"
#include "searchindex.h"
#include "searchwords.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cstring>
#include <exception>
#include <sqlite3.h>
#include <thread>
#include <utility>

// The rows are read with SQLite's own calls: through SQLite::Statement and its Column the build of a
// million took 6 to 10% longer.
using RawStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

namespace
{

RawStatement prepare(sqlite3* h, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(h, sql, -1, &raw, nullptr); rc != SQLITE_OK)
        throw sqliteError(h, rc);
    return RawStatement(raw, sqlite3_finalize);
}

// The ids of texts met before, in front of a table of texts: a family's words and places repeat on
// nearly every row, and a cheap hash of a text's first bytes with one comparison finds most of them
// without the table's own hash of the whole text.
class RecentTexts
{
public:
    explicit RecentTexts(NameTable& table) : m_table(table), m_ids(std::size_t(1) << Bits, NoName) {}
    NameId id(std::string_view text)
    {
        std::uint64_t head = 0;
        std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), sizeof head));
        NameId& id = m_ids[((head ^ text.size()) * 0x9E3779B97F4A7C15ull) >> (64 - Bits)];
        if (id == NoName || m_table.text(id) != text) m_table.intern(&text, &id, 1);
        return id;
    }

private:
    static constexpr int Bits = 12;
    NameTable& m_table;
    std::vector<NameId> m_ids;
};

// While the first connection holds its read transaction no one can commit to a file in rollback-journal
// mode, so more connections that begin reading then see the very same file. In WAL mode they would not;
// there, and wherever another connection cannot read at once, the first reads alone.
std::vector<std::unique_ptr<Database>> moreReaders(Database& first, int wanted)
{
    std::vector<std::unique_ptr<Database>> readers;
    try {
        SQLite::Statement mode(first.sql(), "PRAGMA journal_mode");
        if (!mode.executeStep() || mode.getColumn(0).getString() == "wal") return readers;
        const QString path = QString::fromStdString(first.sql().getFilename());
        for (int i = 0; i < wanted; ++i) {
            auto db = Database::OpenDatabase(path, Database::Threads::OneAtATime, Database::Access::ReadOnly);
            db->sql().exec("BEGIN");
            db->sql().exec("SELECT count(*) FROM sqlite_schema");
            readers.push_back(std::move(db));
        }
    } catch (const std::exception&) {
        // Fewer readers read more each.
    }
    return readers;
}

} // namespace

struct SearchIndex::Part {
    std::vector<long long> rowids;
    std::string nameText;
    std::vector<std::uint32_t> nameEnds;
    std::vector<std::int16_t> born;
    std::vector<std::int16_t> died;
    // Ids into this part's own table of place texts.
    NameTable placeTexts;
    std::vector<NameId> bornPlace;
    std::vector<NameId> diedPlace;
    FoundWords names;
    std::exception_ptr failure;
};

void SearchIndex::read(Part& part, sqlite3* h, long long after, long long upTo)
{
    const RawStatement select = prepare(h, "SELECT rowid, Name, BirthDay, BornPlace, DeathDay, DeadPlace "
                                           "FROM Individual WHERE rowid > ? AND rowid <= ? ORDER BY rowid");
    sqlite3_stmt* raw = select.get();
    sqlite3_bind_int64(raw, 1, after);
    sqlite3_bind_int64(raw, 2, upTo);
    const auto text = [raw](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
        return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(raw, column)))
                     : std::string_view();
    };
    RecentTexts places(part.placeTexts);
    RecentTexts words(part.names.table);
    const auto place = [&places](std::string_view t) { return t.empty() ? NoName : places.id(t); };
    const auto expected = static_cast<std::size_t>(std::max<long long>(0, upTo - after));
    part.rowids.reserve(expected);
    part.born.reserve(expected);
    part.died.reserve(expected);
    part.bornPlace.reserve(expected);
    part.diedPlace.reserve(expected);
    part.nameEnds.reserve(expected);
    part.nameText.reserve(24 * expected);
    part.names.idRows.reserve(4 * expected);
    std::string scratch;
    std::vector<std::size_t> ends;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::uint64_t row = part.rowids.size();
        part.rowids.push_back(sqlite3_column_int64(raw, 0));
        const std::string_view name = text(1);
        part.born.push_back(searchwords::yearOf(text(2)));
        part.bornPlace.push_back(place(text(3)));
        part.died.push_back(searchwords::yearOf(text(4)));
        part.diedPlace.push_back(place(text(5)));
        part.nameText.append(name);
        part.nameEnds.push_back(static_cast<std::uint32_t>(part.nameText.size()));
        searchwords::forEachWord(name, scratch, ends, [&](std::string_view word) {
            part.names.idRows.push_back(std::uint64_t(words.id(word)) << 32 | row);
        });
    }
    if (rc != SQLITE_DONE) throw sqliteError(h, rc);
}

void SearchIndex::append(Part& part, std::size_t firstRow, std::size_t firstByte,
                         const std::vector<NameId>& places)
{
    part.names.firstRow = static_cast<std::uint32_t>(firstRow);
    std::copy(part.rowids.begin(), part.rowids.end(),
              m_rowids.begin() + static_cast<std::ptrdiff_t>(firstRow));
    std::copy(part.born.begin(), part.born.end(), m_born.begin() + static_cast<std::ptrdiff_t>(firstRow));
    std::copy(part.died.begin(), part.died.end(), m_died.begin() + static_cast<std::ptrdiff_t>(firstRow));
    std::copy(part.nameText.begin(), part.nameText.end(),
              m_nameText.begin() + static_cast<std::ptrdiff_t>(firstByte));
    const auto global = [&places](NameId id) { return id == NoName ? NoName : places[id]; };
    for (std::size_t i = 0; i < part.rowids.size(); ++i) {
        m_nameEnds[firstRow + i + 1] = static_cast<std::uint32_t>(firstByte + part.nameEnds[i]);
        m_bornPlace[firstRow + i] = global(part.bornPlace[i]);
        m_diedPlace[firstRow + i] = global(part.diedPlace[i]);
    }
    FoundWords names = std::move(part.names);
    part = Part();
    part.names = std::move(names);
}

SearchIndex::SearchIndex(Database& db)
{
    Transaction read(db, Transaction::Kind::Read);
    m_stamp = StampOf(db);
    long long low = 0;
    long long high = 0;
    storage([&] {
        // Reading the table takes the file's shared lock for the whole transaction. Each bound in a query
        // of its own: SQLite reads min() or max() alone from the end of the table, both together by
        // reading every row.
        SQLite::Statement bounds(
            db.sql(), "SELECT (SELECT min(rowid) FROM Individual), (SELECT max(rowid) FROM Individual)");
        bounds.executeStep();
        low = bounds.getColumn(0).getInt64();
        high = bounds.getColumn(1).getInt64();
    });
    // A small family is read on the open connection; a large one on as many others as processors (up to
    // eight) side by side, each used by one thread and so without SQLite's locking around every call, which
    // costs a single reader too.
    constexpr long long RowsAlone = 20000;
    const int wanted = high - low < RowsAlone ? 0 : static_cast<int>(std::min(usableProcessors(), 8u));
    std::vector<Part> parts;
    {
        // The readers and their caches go as soon as the rows are read, before the copies are made.
        const std::vector<std::unique_ptr<Database>> readers = moreReaders(db, wanted);
        const auto count = static_cast<long long>(std::max<std::size_t>(readers.size(), 1));
        parts.resize(static_cast<std::size_t>(count));
        const auto bound = [&](long long k) {
            return k == count ? high : low - 1 + (high - low + 1) * k / count;
        };
        const auto readPart = [&](long long k) {
            try {
                sqlite3* connection =
                    (readers.empty() ? db.sql() : readers[static_cast<std::size_t>(k)]->sql()).getHandle();
                SearchIndex::read(parts[static_cast<std::size_t>(k)], connection, bound(k), bound(k + 1));
            } catch (...) {
                parts[static_cast<std::size_t>(k)].failure = std::current_exception();
            }
        };
        std::vector<std::jthread> threads;
        for (long long k = 1; k < count; ++k)
            threads.emplace_back(readPart, k);
        readPart(0);
    }
    for (const Part& part : parts)
        if (part.failure) std::rethrow_exception(part.failure);
    // Each part is copied to its place in file order on a thread of its own; the place texts, few,
    // are first given the index's ids.
    std::vector<std::size_t> firstRow{0};
    std::vector<std::size_t> firstByte{0};
    std::vector<std::vector<NameId>> places;
    for (const Part& part : parts) {
        firstRow.push_back(firstRow.back() + part.rowids.size());
        firstByte.push_back(firstByte.back() + part.nameText.size());
        places.emplace_back(part.placeTexts.size());
        for (NameId id = 0; id < places.back().size(); ++id) {
            const std::string_view t = part.placeTexts.text(id);
            m_placeTexts.intern(&t, &places.back()[id], 1);
        }
    }
    const std::size_t rows = firstRow.back();
    m_rowids.resize(rows);
    m_nameEnds.resize(rows + 1);
    m_nameText.resize(firstByte.back());
    m_born.resize(rows);
    m_died.resize(rows);
    m_bornPlace.resize(rows);
    m_diedPlace.resize(rows);
    {
        std::vector<std::jthread> copies;
        for (std::size_t k = 1; k < parts.size(); ++k)
            copies.emplace_back([&, k] { append(parts[k], firstRow[k], firstByte[k], places[k]); });
        append(parts[0], firstRow[0], firstByte[0], places[0]);
    }
    std::vector<FoundWords*> names;
    for (Part& part : parts)
        names.push_back(&part.names);
    std::jthread namesThread([&] { m_names.finish(names); });
    // The words of each place text, once.
    FoundWords placeWords;
    std::string scratch;
    std::vector<std::size_t> ends;
    for (NameId place = 0; place < m_placeTexts.size(); ++place) {
        searchwords::forEachWord(m_placeTexts.text(place), scratch, ends, [&](std::string_view word) {
            NameId id;
            placeWords.table.intern(&word, &id, 1);
            placeWords.idRows.push_back(std::uint64_t(id) << 32 | place);
        });
    }
    m_placeWords.finish({&placeWords});
    m_placeTexts.freeLookup();
}

void SearchIndex::Words::finish(std::vector<FoundWords*> found)
{
    // Each reading's ids become the table's.
    std::vector<std::vector<NameId>> ids(found.size());
    for (std::size_t f = 0; f < found.size(); ++f) {
        ids[f].resize(found[f]->table.size());
        for (NameId id = 0; id < found[f]->table.size(); ++id) {
            const std::string_view text = found[f]->table.text(id);
            table.intern(&text, &ids[f][id], 1);
        }
        found[f]->table = NameTable();
    }
    const std::size_t count = table.size();
    byText.resize(count);
    for (std::uint32_t id = 0; id < count; ++id)
        byText[id] = id;
    std::sort(byText.begin(), byText.end(),
              [this](std::uint32_t a, std::uint32_t b) { return table.text(a) < table.text(b); });
    std::vector<std::uint32_t> placeOf(count);
    for (std::uint32_t place = 0; place < count; ++place)
        placeOf[byText[place]] = place;
    // Each reading's ids become places in byText and are counted, then each row is put in its word's run,
    // after the rows that the readings before it found for the word: the readings side by side, each on
    // a thread of its own, and the rows of a word still in file order.
    const auto eachReading = [&found](const auto& work) {
        std::vector<std::jthread> threads;
        for (std::size_t f = 1; f < found.size(); ++f)
            threads.emplace_back([&work, f] { work(f); });
        if (!found.empty()) work(0);
    };
    std::vector<std::vector<std::uint32_t>> next(found.size(), std::vector<std::uint32_t>(count, 0));
    eachReading([&](std::size_t f) {
        for (std::uint64_t& idRow : found[f]->idRows) {
            idRow = std::uint64_t(placeOf[ids[f][idRow >> 32]]) << 32 | (idRow & 0xffffffff);
            ++next[f][idRow >> 32];
        }
    });
    start.assign(count + 1, 0);
    for (std::size_t place = 0; place < count; ++place) {
        std::uint32_t at = start[place];
        for (std::vector<std::uint32_t>& reading : next)
            at += std::exchange(reading[place], at);
        start[place + 1] = at;
    }
    rows.resize(start[count]);
    eachReading([&](std::size_t f) {
        for (const std::uint64_t idRow : found[f]->idRows)
            rows[next[f][idRow >> 32]++] = found[f]->firstRow + static_cast<std::uint32_t>(idRow);
        found[f]->idRows = {};
    });
    table.freeLookup();
}
