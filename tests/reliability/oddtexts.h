#pragma once

#include <QString>
#include <ostream>
#include <vector>

// Names and texts that trip careless code: quotes and SQL, LIKE wildcards, backslashes, emoji, combining
// marks, right-to-left scripts, control characters, a NUL, surrounding blanks, 10,000 characters.
struct OddText {
    const char* label;
    QString text;
    friend void PrintTo(const OddText& odd, std::ostream* out) { *out << odd.label; }
};
extern const std::vector<OddText> OddTextCases;
// Near misses of the cases, stored first, so a find that matched loosely would land on one.
extern const std::vector<QString> OddTextDecoys;
