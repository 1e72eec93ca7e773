#include "namerows.h"

#include "nameprefix.h"
#include "recordset.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>

namespace
{

// Counting marks the rowid of every so many positions, so that reading a page never has to step over
// more rows than that to reach its first position.
constexpr long long MarkEvery = 1024;

std::optional<long long> firstRowid(SQLite::Database& sql, const char* query)
{
    SQLite::Statement statement(sql, query);
    if (!statement.executeStep()) return std::nullopt;
    return statement.getColumn(0).getInt64();
}

// A search for a typed prefix first looks through this many rows in file order. A prefix that many
// names share is found among them; one that they miss is shared by few names, so the name index then
// has few entries to go through.
constexpr long long NearRows = 4096;

} // namespace

NameRows::NameRows(Database& db) : m_db(db)
{
    storage([this] {
        const std::optional<long long> first =
            firstRowid(m_db.sql(), "SELECT rowid FROM Individual ORDER BY rowid LIMIT 1");
        if (!first) {
            m_counted = true;
            return;
        }
        m_last = *firstRowid(m_db.sql(), "SELECT rowid FROM Individual ORDER BY rowid DESC LIMIT 1");
        m_marks.push_back({0, *first});
        m_count = m_last - *first + 1;
        m_counted = m_count == 1;
    });
}

bool NameRows::countSome(long long rows)
{
    if (m_counted) return true;
    storage([&] {
        // The first step counts the rows through the smaller name index: a file nobody deleted from has
        // as many rows as rowids, and every position is then known at once.
        if (!m_total) {
            SQLite::Statement all(m_db.sql(), "SELECT count(*) FROM Individual");
            all.executeStep();
            m_total = all.getColumn(0).getInt64();
            m_count = *m_total;
            m_counted = *m_total == m_last - m_marks.front().rowid + 1;
            return;
        }
        SQLite::Statement step(
            m_db.sql(), "SELECT rowid FROM Individual WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?");
        for (long long done = 0; done < rows; done += MarkEvery) {
            const Mark mark = m_marks.back();
            step.reset();
            step.bind(1, static_cast<int64_t>(mark.rowid));
            step.bind(2, static_cast<int64_t>(MarkEvery - 1));
            if (!step.executeStep()) {
                SQLite::Statement rest(m_db.sql(), "SELECT count(*) FROM Individual WHERE rowid > ?");
                rest.bind(1, static_cast<int64_t>(mark.rowid));
                rest.executeStep();
                m_count = mark.position + 1 + rest.getColumn(0).getInt64();
                m_counted = true;
                return;
            }
            const Mark next{mark.position + MarkEvery, step.getColumn(0).getInt64()};
            m_marks.push_back(next);
        }
    });
    return m_counted;
}

bool NameRows::gapless() const
{
    return m_marks.empty() || m_marks.back().rowid - m_marks.front().rowid == m_marks.back().position;
}

NameRows::Place NameRows::place(long long position) const
{
    const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), position,
                                        [](long long p, const Mark& m) { return p < m.position; });
    const Mark& mark = *(after - 1);
    const long long skip = position - mark.position;
    // Beyond the rows counted, the rowid is taken to follow on without a gap.
    if (position >= estimatedFrom()) return {mark.rowid + skip, 0, true};
    if (gaplessBefore(after)) return {mark.rowid + skip, 0, false};
    return {mark.rowid, skip, false};
}

bool NameRows::gaplessBefore(std::vector<Mark>::const_iterator after) const
{
    // Between two marks as many rowids apart as rows, every rowid is there.
    const Mark& mark = *(after - 1);
    const Mark next = after != m_marks.end() ? *after : Mark{m_count, m_last + 1};
    return (after != m_marks.end() || m_counted) && next.rowid - mark.rowid == next.position - mark.position;
}

long long NameRows::estimatedFrom() const
{
    return m_counted || m_marks.empty() ? m_count : m_marks.back().position + MarkEvery;
}

std::vector<QString> NameRows::read(long long position, int n) const
{
    std::vector<QString> names;
    n = static_cast<int>(std::min<long long>(n, m_count - position));
    if (position < 0 || n <= 0) return names;
    // A page across the end of the places marked is read as two.
    const long long estimated = estimatedFrom();
    if (position < estimated && position + n > estimated) {
        names = read(position, static_cast<int>(estimated - position));
        const std::vector<QString> rest = read(estimated, static_cast<int>(position + n - estimated));
        names.insert(names.end(), rest.begin(), rest.end());
        return names;
    }
    const Place from = place(position);
    storage([&] {
        // Scrolling reads page after page through the one statement.
        if (!m_page)
            m_page = std::make_unique<SQLite::Statement>(
                m_db.sql(),
                "SELECT rowid, Name FROM Individual WHERE rowid >= ? ORDER BY rowid LIMIT ? OFFSET ?");
        SQLite::Statement& page = *m_page;
        page.reset();
        page.bind(1, static_cast<int64_t>(from.rowid));
        page.bind(2, static_cast<int64_t>(n));
        page.bind(3, static_cast<int64_t>(from.skip));
        // Where positions are taken as rowids, position i shows the first row from its rowid on, so
        // that every position, read on its own or within a page, shows the same name.
        long long rowid = from.rowid;
        while (page.executeStep() && static_cast<int>(names.size()) < n) {
            const long long found = page.getColumn(0).getInt64();
            const SQLite::Column name = page.getColumn(1);
            const QString text = QString::fromUtf8(name.getText(), name.getBytes());
            do {
                names.push_back(text);
                ++rowid;
            } while (from.estimated && rowid <= found && static_cast<int>(names.size()) < n);
        }
        page.reset();
    });
    return names;
}

NameRows::~NameRows() = default;

std::optional<long long> NameRows::findPrefix(const QString& prefix, long long from, bool wrap) const
{
    if (m_count == 0) return std::nullopt;
    from = std::clamp<long long>(from, 0, m_count - 1);
    const Place start = place(from);
    return storage([&]() -> std::optional<long long> {
        SQLite::Statement startRow(
            m_db.sql(), "SELECT rowid FROM Individual WHERE rowid >= ? ORDER BY rowid LIMIT 1 OFFSET ?");
        startRow.bind(1, static_cast<int64_t>(start.rowid));
        startRow.bind(2, static_cast<int64_t>(start.skip));
        if (!startRow.executeStep()) return std::nullopt;
        const long long startRowid = startRow.getColumn(0).getInt64();
        const PrefixSearch search = prefixSearch(prefix);
        // LIKE leaves the case of ASCII letters aside.
        SQLite::Statement near(m_db.sql(), "SELECT rowid FROM Individual WHERE rowid >= ? AND rowid < ? AND "
                                           "Name LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1");
        near.bind(1, static_cast<int64_t>(startRowid));
        near.bind(2, static_cast<int64_t>(startRowid + NearRows));
        near.bind(3, search.pattern);
        if (near.executeStep()) return positionOf(near.getColumn(0).getInt64());
        // The unary plus keeps the rowid from being the way in, so that the name index is.
        SQLite::Statement indexed(m_db.sql(),
                                  "SELECT min(rowid) FROM Individual WHERE Name >= ? AND Name < ? AND "
                                  "+rowid >= ? AND +rowid < ? AND Name LIKE ? ESCAPE '\\'");
        const auto firstIn = [&](long long low, long long high) {
            std::optional<long long> first;
            for (const NameRange& range : search.ranges) {
                indexed.reset();
                indexed.bind(1, range.low);
                // Unbounded: every text sorts below a blob, the empty one too.
                if (range.high)
                    indexed.bind(2, *range.high);
                else
                    indexed.bind(2, "", 0);
                indexed.bind(3, static_cast<int64_t>(low));
                indexed.bind(4, static_cast<int64_t>(high));
                indexed.bind(5, search.pattern);
                if (indexed.executeStep() && !indexed.getColumn(0).isNull())
                    first = std::min<long long>(first.value_or(high), indexed.getColumn(0).getInt64());
            }
            return first;
        };
        std::optional<long long> found = firstIn(startRowid + NearRows, m_last + 1);
        if (!found && wrap) found = firstIn(m_marks.front().rowid, startRowid);
        if (!found) return std::nullopt;
        return positionOf(*found);
    });
}

long long NameRows::positionOf(long long rowid) const
{
    const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), rowid,
                                        [](long long r, const Mark& m) { return r < m.rowid; });
    const Mark& mark = *(after - 1);
    if (gaplessBefore(after)) return mark.position + (rowid - mark.rowid);
    // The rows between the mark and the rowid, up to a mark's step: as far as read() counts rows too.
    SQLite::Statement between(m_db.sql(),
                              "SELECT count(*) FROM (SELECT 1 FROM Individual WHERE rowid > ? AND "
                              "rowid <= ? LIMIT ?)");
    between.bind(1, static_cast<int64_t>(mark.rowid));
    between.bind(2, static_cast<int64_t>(rowid));
    between.bind(3, static_cast<int64_t>(MarkEvery));
    between.executeStep();
    const long long rows = between.getColumn(0).getInt64();
    if (rows < MarkEvery || m_counted || &mark != &m_marks.back()) return mark.position + rows;
    return mark.position + (rowid - mark.rowid);
}

QStringList NameCompletions(Database& db, const QString& prefix, int limit)
{
    if (prefix.isEmpty() || limit <= 0) return {};
    const PrefixSearch search = prefixSearch(prefix);
    return storage([&] {
        SQLite::Statement names(db.sql(), "SELECT DISTINCT Name FROM Individual WHERE Name >= ? AND Name < ? "
                                          "AND Name LIKE ? ESCAPE '\\' ORDER BY Name LIMIT ?");
        std::vector<std::string> found;
        for (const NameRange& range : search.ranges) {
            names.reset();
            names.bind(1, range.low);
            if (range.high)
                names.bind(2, *range.high);
            else
                names.bind(2, "", 0);
            names.bind(3, search.pattern);
            names.bind(4, limit);
            while (names.executeStep())
                found.push_back(names.getColumn(0).getString());
        }
        // Byte order of UTF-8 is code-point order.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        if (found.size() > static_cast<std::size_t>(limit)) found.resize(static_cast<std::size_t>(limit));
        QStringList completions;
        for (const std::string& name : found)
            completions << QString::fromStdString(name);
        return completions;
    });
}
