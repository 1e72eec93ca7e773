#pragma once

#include "familychecknames.h"
#include "filestamp.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Database;
struct sqlite3;

// What one search asks for, from the typed text: each word must be the start of a word of the name,
// the birth place or the death place; a number ("1850", or the start of one) must match the birth or
// the death year or start a word, and a range ("1840-1860") match the birth or the death year.
struct SearchTerms {
    struct Years {
        int from;
        int to;
    };
    struct YearTerm {
        // A few ranges, any of which will do: "185" is 185 and 1850 to 1859.
        std::vector<Years> ranges;
        // The number as typed, which a word may also start with; empty for a range.
        std::string digits;
    };
    // Folded: case folded, accents dropped.
    std::vector<std::string> words;
    std::vector<YearTerm> years;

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
    QString name(std::uint32_t row) const;
    QString birthPlace(std::uint32_t row) const;
    // "1819–1901", "1819–", "–1901", or empty.
    QString years(std::uint32_t row) const;

    // Whether the index still shows the open file: false once the file was reopened or changed, by
    // this program or another.
    bool current(Database& db) const;

private:
    // Words as one reading found them: its own ids, each beside the row (counted from the reading's
    // first) that holds the word.
    struct FoundWords {
        NameTable table;
        std::vector<std::uint64_t> idRows;
        std::uint32_t firstRow = 0;
    };
    // The distinct words of one kind, in order of their folded text, each with the rows that hold it.
    struct Words {
        NameTable table;
        std::vector<std::uint32_t> byText; // ids in text order
        std::vector<std::uint32_t> start;  // per place in byText, into rows; one more at the end
        std::vector<std::uint32_t> rows;
        // Takes in what the readings found, emptying them.
        void finish(std::vector<FoundWords*> found);
        // The places in byText of the words that start with the prefix.
        std::pair<std::uint32_t, std::uint32_t> prefixed(std::string_view prefix) const;
    };
    struct Part;
    // Reads the rows of rowids in (after, upTo] through the connection.
    static void read(Part& part, sqlite3* connection, long long after, long long upTo);
    // Copies the part into rows from firstRow on and name text from firstByte on, its place texts
    // given the ids in `places`, and empties it but for its words.
    void append(Part& part, std::size_t firstRow, std::size_t firstByte, const std::vector<NameId>& places);
    std::string_view nameText(std::uint32_t row) const;
    std::string_view placeText(std::uint32_t place) const;
    void markWord(std::vector<std::uint64_t>& bits, std::string_view word, bool soundsAlike) const;
    const std::vector<std::uint32_t>& order(SearchColumn column) const;
    const std::multimap<QString, std::uint32_t>& codes() const;

    std::vector<long long> m_rowids;
    // The names as written, one after another: row r's ends at m_nameEnds[r + 1].
    std::string m_nameText;
    std::vector<std::uint32_t> m_nameEnds{0};
    std::vector<std::int16_t> m_born;
    std::vector<std::int16_t> m_died;
    // Places repeat: each text is kept once, and a row holds the ids of its two (NoName for none).
    NameTable m_placeTexts;
    std::vector<NameId> m_bornPlace;
    std::vector<NameId> m_diedPlace;
    // The name words with their rows; the place words with the ids of the place texts that hold them.
    Words m_names;
    Words m_placeWords;
    FileStamp m_stamp;
    // Made on first use: the rows in each column's order, and the name words by sound.
    mutable std::map<SearchColumn, std::vector<std::uint32_t>> m_orders;
    mutable std::multimap<QString, std::uint32_t> m_codes;
    mutable bool m_coded = false;
};
