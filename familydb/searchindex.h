#pragma once

#include "familychecknames.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Database;

// What one search asks for, from the typed text: each word must be the start of a word of the name,
// the birth place or the death place; a number ("1850", or the start of one) or a range ("1840-1860")
// must match the birth or the death year.
struct SearchTerms {
    struct Years {
        int from;
        int to;
    };
    // Folded: case folded, accents dropped.
    std::vector<std::string> words;
    // Each term is a few ranges, any of which will do: "185" is 185 and 1850 to 1859.
    std::vector<std::vector<Years>> years;

    static SearchTerms parse(QStringView typed);
    bool empty() const { return words.empty() && years.empty(); }
};

enum class SearchColumn { Name, Years, BirthPlace };

// Every record's name, years and places, read once, held in memory: the file is only read, so a
// read-only family file is searched as any other, and other programs see nothing of it. A record
// is named by its place in file order (a "row"), its bookmark given by rowid().
class SearchIndex
{
public:
    // Reads every record in one read transaction.
    explicit SearchIndex(Database& db);
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // The rows that match every term, in file order; none for no terms. With `soundsAlike`, a word
    // also matches the name words that sound like it (Daitch-Mokotoff).
    std::vector<std::uint32_t> find(const SearchTerms& terms, bool soundsAlike) const;
    // The rows put in the column's order, ties in file order.
    void sort(std::vector<std::uint32_t>& rows, SearchColumn column, bool ascending) const;

    std::size_t size() const { return m_rowids.size(); }
    long long rowid(std::uint32_t row) const { return m_rowids[row]; }
    QString name(std::uint32_t row) const { return display(2 * row); }
    QString birthPlace(std::uint32_t row) const { return display(2 * row + 1); }
    // "1819–1901", "1819–", "–1901", or empty.
    QString years(std::uint32_t row) const;

    // Whether the index still shows the open file: false once the file was reopened or changed, by
    // this program or another.
    bool current(Database& db) const;

private:
    // The distinct words of one kind, in order of their folded text, each with the rows that hold it.
    struct Words {
        NameTable table;
        std::vector<std::uint32_t> byText;  // ids in text order
        std::vector<std::uint32_t> start;   // per place in byText, into rows; one more at the end
        std::vector<std::uint32_t> rows;
        void finish(std::vector<std::uint64_t>& idRows);
        // The places in byText of the words that start with the prefix.
        std::pair<std::uint32_t, std::uint32_t> prefixed(std::string_view prefix) const;
    };
    struct Stamp {
        unsigned long long opening;
        long long dataVersion;
        long long changes;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(Database& db);
    QString display(std::size_t at) const;
    void markWord(std::vector<std::uint64_t>& bits, std::string_view word, bool soundsAlike) const;
    const std::vector<std::uint32_t>& order(SearchColumn column) const;
    const std::multimap<QString, std::uint32_t>& codes() const;

    std::vector<long long> m_rowids;
    // Names and birth places as written, one after another: row r's name is text 2r.
    std::string m_text;
    std::vector<std::uint32_t> m_textAt{0};
    std::vector<std::int16_t> m_born;
    std::vector<std::int16_t> m_died;
    Words m_names;
    Words m_places;
    Stamp m_stamp;
    // Made on first use: the rows in each column's order, and the name words by sound.
    mutable std::map<SearchColumn, std::vector<std::uint32_t>> m_orders;
    mutable std::multimap<QString, std::uint32_t> m_codes;
    mutable bool m_coded = false;
};
