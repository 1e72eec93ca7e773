/*
 * Answers typed searches from vectors held in memory, where a row is an index into each per-record
 * vector. The typed text is parsed into words and year ranges; find turns each term into a bitmap
 * of rows, keeps the rows set in all of them and returns them in ascending order, and sort
 * rearranges such a list by a column. Column orders and sound codes are built on first use inside
 * const methods and then kept, so calls that may build them must not overlap between threads.
 */
#include "searchindex.h"

#include "recordset.h"
#include "searchwords.h"
#include "soundex.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace
{

// Accepts one to four ASCII digits, so a result lies in 0 to 9999 and toInt cannot fail; anything
// else gives nullopt.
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
    // Each round stands for one more digit typed: "185" gives 185 to 185, then 1850 to 1859, and
    // stops because a fifth digit would follow.
    for (qsizetype length = digits.size(); length <= 4; ++length) {
        ranges.push_back({low, high});
        low *= 10;
        high = high * 10 + 9;
    }
    return ranges;
}

// Orders text without regard to ASCII case. Bytes are compared unsigned, so UTF-8 letters beyond
// ASCII come after the ASCII ones.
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
    // Texts that differ only in case are ordered by their raw bytes, "Anna" before "anna", so 0
    // means identical texts.
    return a.compare(b);
}

// Row 70 sets bit 6 of block 1. Setting a bit twice is harmless, but the caller must size the
// bitmap for the highest row.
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
    std::vector<std::size_t> ends;
    for (const QStringView token : typed.split(u' ', Qt::SkipEmptyParts)) {
        // A dash between blanks ranges over nothing: "1845 - 1860" asks for both years.
        if (token == u"-") continue;
        if (const std::optional<int> year = number(token)) {
            terms.years.push_back({yearsStartingWith(token), token.toString().toStdString()});
            continue;
        }
        // An open side takes the widest bound: "-1860" is 0 to 1860 and "1840-" is 1840 to 9999.
        // When a side is no number, as in "Anna-Maria", the token goes on to be split into words.
        if (const qsizetype dash = token.indexOf(u'-'); dash >= 0) {
            const std::optional<int> from = dash == 0 ? 0 : number(token.left(dash));
            const std::optional<int> to = dash + 1 == token.size() ? 9999 : number(token.mid(dash + 1));
            if (from && to) {
                terms.years.push_back({{{*from, *to}}, {}});
                continue;
            }
        }
        const QByteArray utf8 = token.toUtf8();
        searchwords::forEachWord(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                 scratch, ends,
                                 [&](std::string_view word) { terms.words.emplace_back(word); });
    }
    return terms;
}

std::pair<std::uint32_t, std::uint32_t> SearchIndex::Words::prefixed(std::string_view prefix) const
{
    // Words sharing a prefix stand next to each other in byText, so the search finds the first and
    // the loop walks to the end of the run. Without a match both bounds are equal, which callers
    // see as an empty run.
    const auto first =
        std::lower_bound(byText.begin(), byText.end(), prefix,
                         [this](std::uint32_t id, std::string_view p) { return table.text(id) < p; });
    auto last = first;
    while (last != byText.end() && table.text(*last).starts_with(prefix))
        ++last;
    return {static_cast<std::uint32_t>(first - byText.begin()),
            static_cast<std::uint32_t>(last - byText.begin())};
}

bool SearchIndex::current(Database& db) const
{
    return StampOf(db) == m_stamp;
}

std::string_view SearchIndex::nameText(std::uint32_t row) const
{
    // m_nameEnds begins with an extra 0, so the first row needs no special case.
    return std::string_view(m_nameText).substr(m_nameEnds[row], m_nameEnds[row + 1] - m_nameEnds[row]);
}

std::string_view SearchIndex::placeText(std::uint32_t place) const
{
    return place == NoName ? std::string_view() : m_placeTexts.text(place);
}

QString SearchIndex::name(std::uint32_t row) const
{
    const std::string_view t = nameText(row);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QString SearchIndex::birthPlace(std::uint32_t row) const
{
    const std::string_view t = placeText(m_bornPlace[row]);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QString SearchIndex::years(std::uint32_t row) const
{
    if (m_born[row] == 0 && m_died[row] == 0) return {};
    const auto year = [](std::int16_t y) { return y == 0 ? QString() : QString::number(y); };
    return year(m_born[row]) + u'\u2013' + year(m_died[row]);
}

const std::multimap<QString, std::uint32_t>& SearchIndex::codes() const
{
    // Keys are sound codes and values are places in byText; a word with several codes is entered
    // under each.
    if (!m_coded) {
        for (std::uint32_t place = 0; place < m_names.byText.size(); ++place)
            for (const QString& code : DaitchMokotoff(m_names.table.qtext(m_names.byText[place])))
                m_codes.emplace(code, place);
        m_coded = true;
    }
    return m_codes;
}

// Adds the word's rows to the bits without clearing any. Runs in Words::rows follow byText order,
// so start[first] to start[last] covers all words with the prefix at once.
void SearchIndex::markWord(std::vector<std::uint64_t>& bits, std::string_view word, bool soundsAlike) const
{
    const auto [first, last] = m_names.prefixed(word);
    setBits(bits, m_names.rows.data() + m_names.start[first], m_names.rows.data() + m_names.start[last]);
    const auto [placeFrom, placeTo] = m_placeWords.prefixed(word);
    if (placeFrom != placeTo) {
        // Place words lead to place texts, not to records: the matching texts are marked first,
        // then each record is tested by its two place ids.
        std::vector<std::uint64_t> places((m_placeTexts.size() + 64) / 64);
        setBits(places, m_placeWords.rows.data() + m_placeWords.start[placeFrom],
                m_placeWords.rows.data() + m_placeWords.start[placeTo]);
        const auto held = [&places](NameId place) {
            return place != NoName && (places[place >> 6] >> (place & 63) & 1);
        };
        for (std::uint32_t row = 0; row < size(); ++row)
            if (held(m_bornPlace[row]) || held(m_diedPlace[row]))
                bits[row >> 6] |= std::uint64_t(1) << (row & 63);
    }
    if (!soundsAlike) return;
    const QStringList wordCodes =
        DaitchMokotoff(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    for (const QString& code : wordCodes) {
        // Codes are compared whole, so a sound match needs the complete word and not just its
        // start.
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
    // Starts with every bit set, so the first term narrows it like any other. Bits past the last
    // row are set too and are dropped when the rows are collected.
    std::vector<std::uint64_t> all(blocks, ~std::uint64_t(0));
    std::vector<std::uint64_t> term(blocks);
    const auto narrow = [&] {
        for (std::size_t i = 0; i < blocks; ++i)
            all[i] &= term[i];
        // The bitmap is reused, and rows left from this term would otherwise count as matches of
        // the next.
        std::fill(term.begin(), term.end(), 0);
    };
    for (const std::string& word : terms.words) {
        markWord(term, word, soundsAlike);
        narrow();
    }
    for (const SearchTerms::YearTerm& year : terms.years) {
        // A typed number may match as a year or as the start of a word, so both add to the same
        // bitmap before narrowing.
        if (!year.digits.empty()) markWord(term, year.digits, false);
        for (std::uint32_t row = 0; row < size(); ++row) {
            for (const SearchTerms::Years& range : year.ranges) {
                // Year 0 means unknown and must not match a range that starts at 0, such as
                // "-1860".
                const auto in = [&range](int y) { return y != 0 && y >= range.from && y <= range.to; };
                if (in(m_born[row]) || in(m_died[row])) term[row >> 6] |= std::uint64_t(1) << (row & 63);
            }
        }
        narrow();
    }
    std::vector<std::uint32_t> rows;
    for (std::size_t i = 0; i < blocks; ++i) {
        // block &= block - 1 clears the lowest set bit, so rows come out ascending: 0b1010 gives
        // bit 1, then bit 3.
        for (std::uint64_t block = all[i]; block != 0; block &= block - 1) {
            const auto row =
                static_cast<std::uint32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(block)));
            if (row < size()) rows.push_back(row);
        }
    }
    return rows;
}

const std::vector<std::uint32_t>& SearchIndex::order(SearchColumn column) const
{
    // The reference stays valid while other columns are added, as a map does not move its
    // elements.
    auto [it, made] = m_orders.try_emplace(column);
    std::vector<std::uint32_t>& order = it->second;
    if (!made) return order;
    order.resize(size());
    for (std::uint32_t row = 0; row < size(); ++row)
        order[row] = row;
    // The place texts are few: each gets its place in their order once.
    std::vector<std::uint32_t> placeRank;
    if (column == SearchColumn::BirthPlace) {
        std::vector<std::uint32_t> places(m_placeTexts.size());
        for (std::uint32_t place = 0; place < places.size(); ++place)
            places[place] = place;
        std::sort(places.begin(), places.end(), [this](std::uint32_t a, std::uint32_t b) {
            return compareText(m_placeTexts.text(a), m_placeTexts.text(b)) < 0;
        });
        // Ranks start at 1 because rankOf gives 0 to records without a birth place, which puts
        // them first.
        placeRank.resize(places.size());
        for (std::uint32_t rank = 0; rank < places.size(); ++rank)
            placeRank[places[rank]] = rank + 1;
    }
    const auto rankOf = [&placeRank](NameId place) { return place == NoName ? 0u : placeRank[place]; };
    // Unknown years go last.
    const auto yearKey = [](std::int16_t y) { return y == 0 ? 10000 : int(y); };
    // The order starts as file order and the sort is stable, so equal keys stay in file order.
    // Years compare by birth, then by death.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        switch (column) {
        case SearchColumn::Name:
            return compareText(nameText(a), nameText(b)) < 0;
        case SearchColumn::BirthPlace:
            return rankOf(m_bornPlace[a]) < rankOf(m_bornPlace[b]);
        case SearchColumn::Years:
            break;
        }
        return std::pair(yearKey(m_born[a]), yearKey(m_died[a])) <
               std::pair(yearKey(m_born[b]), yearKey(m_died[b]));
    });
    return order;
}

void SearchIndex::sort(std::vector<std::uint32_t>& rows, SearchColumn column, bool ascending) const
{
    const std::vector<std::uint32_t>& sorted = order(column);
    // Many rows are taken out of the whole order in one pass; a few are sorted by their places in it.
    std::vector<std::uint64_t> wanted((size() + 63) / 64);
    // The rows are saved as bits before the vector is emptied and refilled in column order. Each
    // must be below size(), and a row given twice comes back once.
    setBits(wanted, rows.data(), rows.data() + rows.size());
    rows.clear();
    for (const std::uint32_t row : sorted)
        if (wanted[row >> 6] >> (row & 63) & 1) rows.push_back(row);
    if (!ascending) std::reverse(rows.begin(), rows.end());
}
