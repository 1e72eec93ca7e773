#include "searchindex.h"

#include "family.h"
#include "recordset.h"
#include "soundex.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <charconv>
#include <sqlite3.h>

namespace
{

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Calls `word` with each word of the text, folded: runs of letters and digits, case folded, accents
// dropped. A text of plain ASCII, as most are, is split without going through QString.
template <class F> void forEachWord(std::string_view utf8, std::string& scratch, F&& word)
{
    if (isAscii(utf8)) {
        scratch.clear();
        for (const char c : utf8) {
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (alnum || (c >= 'A' && c <= 'Z')) {
                scratch += alnum ? c : static_cast<char>(c - 'A' + 'a');
            } else if (!scratch.empty()) {
                word(std::string_view(scratch));
                scratch.clear();
            }
        }
        if (!scratch.empty()) word(std::string_view(scratch));
        return;
    }
    const QString folded = FoldedText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    qsizetype from = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool inWord = i < folded.size() && folded[i].isLetterOrNumber();
        if (inWord && from < 0) from = i;
        if (!inWord && from >= 0) {
            const QByteArray bytes = QStringView(folded).mid(from, i - from).toUtf8();
            word(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            from = -1;
        }
    }
}

// The year of an ISO date ("1850-03-07"), or of any text that starts with one to four digits; 0 when
// there is none.
std::int16_t yearOf(std::string_view date)
{
    int year = 0;
    const auto [end, ec] = std::from_chars(date.data(), date.data() + std::min<std::size_t>(date.size(), 4), year);
    if (ec != std::errc() || year <= 0) return 0;
    return static_cast<std::int16_t>(year);
}

std::optional<int> number(QStringView text)
{
    if (text.isEmpty() || text.size() > 4) return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    return text.toInt();
}

// The years a typed number stands for while it may still be the start of one: "18" is 18, 180 to
// 189 and 1800 to 1899.
std::vector<SearchTerms::Years> yearsStartingWith(QStringView digits)
{
    std::vector<SearchTerms::Years> ranges;
    int low = digits.toInt();
    int high = low;
    for (qsizetype length = digits.size(); length <= 4; ++length) {
        ranges.push_back({low, high});
        low *= 10;
        high = high * 10 + 9;
    }
    return ranges;
}

int compareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        const unsigned char x = static_cast<unsigned char>(lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

void setBits(std::vector<std::uint64_t>& bits, const std::uint32_t* from, const std::uint32_t* to)
{
    for (const std::uint32_t* row = from; row != to; ++row)
        bits[*row >> 6] |= std::uint64_t(1) << (*row & 63);
}

} // namespace

SearchTerms SearchTerms::parse(QStringView typed)
{
    SearchTerms terms;
    std::string scratch;
    for (const QStringView token : typed.split(u' ', Qt::SkipEmptyParts)) {
        if (const std::optional<int> year = number(token)) {
            terms.years.push_back(yearsStartingWith(token));
            continue;
        }
        if (const qsizetype dash = token.indexOf(u'-'); dash >= 0) {
            const std::optional<int> from = dash == 0 ? 0 : number(token.left(dash));
            const std::optional<int> to = dash + 1 == token.size() ? 9999 : number(token.mid(dash + 1));
            if (from && to) {
                terms.years.push_back({{*from, *to}});
                continue;
            }
        }
        const QByteArray utf8 = token.toUtf8();
        forEachWord(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), scratch,
                    [&](std::string_view word) { terms.words.emplace_back(word); });
    }
    return terms;
}

void SearchIndex::Words::finish(std::vector<std::uint64_t>& idRows)
{
    const std::size_t count = table.size();
    byText.resize(count);
    for (std::uint32_t id = 0; id < count; ++id)
        byText[id] = id;
    std::sort(byText.begin(), byText.end(),
              [this](std::uint32_t a, std::uint32_t b) { return table.text(a) < table.text(b); });
    std::vector<std::uint32_t> placeOf(count);
    for (std::uint32_t place = 0; place < count; ++place)
        placeOf[byText[place]] = place;
    start.assign(count + 1, 0);
    for (const std::uint64_t idRow : idRows)
        ++start[placeOf[idRow >> 32] + 1];
    for (std::size_t place = 0; place < count; ++place)
        start[place + 1] += start[place];
    rows.resize(idRows.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const std::uint64_t idRow : idRows)
        rows[next[placeOf[idRow >> 32]]++] = static_cast<std::uint32_t>(idRow);
    idRows = {};
    table.freeLookup();
}

std::pair<std::uint32_t, std::uint32_t> SearchIndex::Words::prefixed(std::string_view prefix) const
{
    const auto first = std::lower_bound(byText.begin(), byText.end(), prefix,
                                        [this](std::uint32_t id, std::string_view p) { return table.text(id) < p; });
    auto last = first;
    while (last != byText.end() && table.text(*last).starts_with(prefix))
        ++last;
    return {static_cast<std::uint32_t>(first - byText.begin()), static_cast<std::uint32_t>(last - byText.begin())};
}

SearchIndex::SearchIndex(Database& db)
{
    Transaction read(db, Transaction::Kind::Read);
    m_stamp = stampOf(db);
    sqlite3* h = db.sql().getHandle();
    sqlite3_stmt* raw = nullptr;
    const char* sql = "SELECT rowid, Name, BirthDay, BornPlace, DeathDay, DeadPlace FROM Individual ORDER BY rowid";
    if (const int rc = sqlite3_prepare_v2(h, sql, -1, &raw, nullptr); rc != SQLITE_OK) throw sqliteError(h, rc);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> select(raw, sqlite3_finalize);
    const auto text = [&](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
        return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(raw, column)))
                     : std::string_view();
    };
    std::vector<std::uint64_t> nameRows;
    std::vector<std::uint64_t> placeRows;
    std::string scratch;
    const auto add = [&](Words& words, std::vector<std::uint64_t>& idRows, std::uint64_t row) {
        return [&words, &idRows, row](std::string_view word) {
            NameId id;
            words.table.intern(&word, &id, 1);
            idRows.push_back(std::uint64_t(id) << 32 | row);
        };
    };
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::uint64_t row = m_rowids.size();
        m_rowids.push_back(sqlite3_column_int64(raw, 0));
        const std::string_view name = text(1);
        const std::string_view born = text(3);
        m_text.append(name);
        m_textAt.push_back(static_cast<std::uint32_t>(m_text.size()));
        m_text.append(born);
        m_textAt.push_back(static_cast<std::uint32_t>(m_text.size()));
        m_born.push_back(yearOf(text(2)));
        m_died.push_back(yearOf(text(4)));
        forEachWord(name, scratch, add(m_names, nameRows, row));
        forEachWord(born, scratch, add(m_places, placeRows, row));
        forEachWord(text(5), scratch, add(m_places, placeRows, row));
    }
    if (rc != SQLITE_DONE) throw sqliteError(h, rc);
    m_names.finish(nameRows);
    m_places.finish(placeRows);
}

SearchIndex::Stamp SearchIndex::stampOf(Database& db)
{
    return storage([&db] {
        SQLite::Statement version(db.sql(), "PRAGMA data_version");
        version.executeStep();
        return Stamp{FamilyFileOpenings(), version.getColumn(0).getInt64(),
                     static_cast<long long>(sqlite3_total_changes64(db.sql().getHandle()))};
    });
}

bool SearchIndex::current(Database& db) const
{
    return stampOf(db) == m_stamp;
}

QString SearchIndex::display(std::size_t at) const
{
    return QString::fromUtf8(m_text.data() + m_textAt[at], static_cast<qsizetype>(m_textAt[at + 1] - m_textAt[at]));
}

QString SearchIndex::years(std::uint32_t row) const
{
    if (m_born[row] == 0 && m_died[row] == 0) return {};
    const auto year = [](std::int16_t y) { return y == 0 ? QString() : QString::number(y); };
    return year(m_born[row]) + u'\u2013' + year(m_died[row]);
}

const std::multimap<QString, std::uint32_t>& SearchIndex::codes() const
{
    if (!m_coded) {
        for (std::uint32_t place = 0; place < m_names.byText.size(); ++place)
            for (const QString& code : DaitchMokotoff(m_names.table.qtext(m_names.byText[place])))
                m_codes.emplace(code, place);
        m_coded = true;
    }
    return m_codes;
}

void SearchIndex::markWord(std::vector<std::uint64_t>& bits, std::string_view word, bool soundsAlike) const
{
    for (const Words* words : {&m_names, &m_places}) {
        const auto [first, last] = words->prefixed(word);
        setBits(bits, words->rows.data() + words->start[first], words->rows.data() + words->start[last]);
    }
    if (!soundsAlike) return;
    const QStringList wordCodes = DaitchMokotoff(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    for (const QString& code : wordCodes) {
        const auto [from, to] = codes().equal_range(code);
        for (auto it = from; it != to; ++it)
            setBits(bits, m_names.rows.data() + m_names.start[it->second],
                    m_names.rows.data() + m_names.start[it->second + 1]);
    }
}

std::vector<std::uint32_t> SearchIndex::find(const SearchTerms& terms, bool soundsAlike) const
{
    if (terms.empty()) return {};
    const std::size_t blocks = (size() + 63) / 64;
    std::vector<std::uint64_t> all(blocks, ~std::uint64_t(0));
    std::vector<std::uint64_t> term(blocks);
    const auto narrow = [&] {
        for (std::size_t i = 0; i < blocks; ++i)
            all[i] &= term[i];
        std::fill(term.begin(), term.end(), 0);
    };
    for (const std::string& word : terms.words) {
        markWord(term, word, soundsAlike);
        narrow();
    }
    for (const std::vector<SearchTerms::Years>& ranges : terms.years) {
        for (std::uint32_t row = 0; row < size(); ++row) {
            for (const SearchTerms::Years& range : ranges) {
                const auto in = [&range](int year) { return year != 0 && year >= range.from && year <= range.to; };
                if (in(m_born[row]) || in(m_died[row])) term[row >> 6] |= std::uint64_t(1) << (row & 63);
            }
        }
        narrow();
    }
    std::vector<std::uint32_t> rows;
    for (std::size_t i = 0; i < blocks; ++i) {
        for (std::uint64_t block = all[i]; block != 0; block &= block - 1) {
            const auto row = static_cast<std::uint32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(block)));
            if (row < size()) rows.push_back(row);
        }
    }
    return rows;
}

const std::vector<std::uint32_t>& SearchIndex::order(SearchColumn column) const
{
    auto [it, made] = m_orders.try_emplace(column);
    std::vector<std::uint32_t>& order = it->second;
    if (!made) return order;
    order.resize(size());
    for (std::uint32_t row = 0; row < size(); ++row)
        order[row] = row;
    const auto textAt = [this](std::size_t at) {
        return std::string_view(m_text).substr(m_textAt[at], m_textAt[at + 1] - m_textAt[at]);
    };
    // Unknown years go last.
    const auto yearKey = [](std::int16_t y) { return y == 0 ? 10000 : int(y); };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        switch (column) {
        case SearchColumn::Name:
            return compareText(textAt(2 * a), textAt(2 * b)) < 0;
        case SearchColumn::BirthPlace:
            return compareText(textAt(2 * a + 1), textAt(2 * b + 1)) < 0;
        case SearchColumn::Years:
            break;
        }
        return std::pair(yearKey(m_born[a]), yearKey(m_died[a])) < std::pair(yearKey(m_born[b]), yearKey(m_died[b]));
    });
    return order;
}

void SearchIndex::sort(std::vector<std::uint32_t>& rows, SearchColumn column, bool ascending) const
{
    const std::vector<std::uint32_t>& sorted = order(column);
    // Many rows are taken out of the whole order in one pass; a few are sorted by their places in it.
    std::vector<std::uint64_t> wanted((size() + 63) / 64);
    setBits(wanted, rows.data(), rows.data() + rows.size());
    rows.clear();
    for (const std::uint32_t row : sorted)
        if (wanted[row >> 6] >> (row & 63) & 1) rows.push_back(row);
    if (!ascending) std::reverse(rows.begin(), rows.end());
}
