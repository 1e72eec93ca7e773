#pragma once

// Inside the search index only: how texts are split into the words a search compares.

#include "soundex.h"

#include <QString>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace searchwords
{

// The plain letter of each character from U+00C0 to U+00FF that is a letter with an accent; 0 for the
// others (Æ, ß, ×, Ø …), whose folded forms are left to Qt.
inline constexpr char Latin1Letters[64 + 1] = "aaaaaa\0ceeeeiiii"
                                              "\0nooooo\0\0uuuuy\0\0"
                                              "aaaaaa\0ceeeeiiii"
                                              "\0nooooo\0\0uuuuy\0y";

// The words of a text folded into `scratch` one after another, their ends in `ends`, without QString:
// false for a text with a character outside ASCII and the accented letters of Latin-1.
inline bool plainWords(std::string_view utf8, std::string& scratch, std::vector<std::size_t>& ends)
{
    scratch.clear();
    ends.clear();
    bool inWord = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if (byte != 0xC3 || i + 1 == utf8.size()) return false;
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next < 0x80 || next > 0xBF || Latin1Letters[next - 0x80] == 0) return false;
            c = Latin1Letters[next - 0x80];
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            if (inWord) ends.push_back(scratch.size());
            inWord = false;
            continue;
        }
        scratch += c;
        inWord = true;
    }
    if (inWord) ends.push_back(scratch.size());
    return true;
}

// Calls `word` with each word of the text, folded: runs of letters and digits, case folded, accents
// dropped.
template <class F>
void forEachWord(std::string_view utf8, std::string& scratch, std::vector<std::size_t>& ends, F&& word)
{
    if (plainWords(utf8, scratch, ends)) {
        std::size_t from = 0;
        for (const std::size_t end : ends) {
            word(std::string_view(scratch).substr(from, end - from));
            from = end;
        }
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
inline std::int16_t yearOf(std::string_view date)
{
    int year = 0;
    const auto [end, ec] =
        std::from_chars(date.data(), date.data() + std::min<std::size_t>(date.size(), 4), year);
    if (ec != std::errc() || year <= 0) return 0;
    return static_cast<std::int16_t>(year);
}

} // namespace searchwords
