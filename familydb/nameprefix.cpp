#include "nameprefix.h"

#include <QList>

namespace
{

// The ranges cover the prefix up to its seventh ASCII letter: at most 64 ways of writing it.
constexpr int CoveredLetters = 6;

bool asciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

std::string utf8(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// The least text above every text that starts with `start`: its last character one code point on.
// Texts compare by their UTF-8 bytes, which is the order of code points.
std::optional<std::string> above(std::u32string start)
{
    while (!start.empty()) {
        char32_t& last = start.back();
        if (last < 0x10FFFF) {
            last = last + 1 == 0xD800 ? 0xE000 : last + 1;
            return utf8(start);
        }
        start.pop_back();
    }
    return std::nullopt;
}

// A LIKE pattern that matches the text as it is, followed by anything.
std::string likePattern(const QString& prefix)
{
    QString pattern;
    for (const QChar c : prefix) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return (pattern + QLatin1Char('%')).toStdString();
}

} // namespace

PrefixSearch prefixSearch(const QString& prefix)
{
    std::vector<std::u32string> starts{{}};
    int letters = 0;
    for (const char32_t c : prefix.toUcs4()) {
        const bool letter = asciiLetter(c);
        if (letter && ++letters > CoveredLetters) break;
        const std::size_t ways = starts.size();
        for (std::size_t i = 0; i < ways; ++i) {
            // The other case of an ASCII letter is its sixth bit flipped.
            if (letter) starts.push_back(starts[i] + static_cast<char32_t>(c ^ 0x20));
            starts[i] += c;
        }
    }
    PrefixSearch search{{}, likePattern(prefix)};
    for (const std::u32string& start : starts)
        search.ranges.push_back({utf8(start), above(start)});
    return search;
}
