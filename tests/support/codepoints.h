#pragma once

#include <QString>
#include <vector>

// Texts that hold every Unicode scalar value from U+0001 on, each at several positions: runs of `run`
// consecutive code points alone, after an ASCII letter, after a letter of two UTF-8 bytes and after 17
// letters, the last three followed by at least 16 code units. A comparison that gets one code point
// wrong somewhere in a text (Qt 6.4.2 with U+00C3 and 16 more units) meets it here.
std::vector<QString> EveryCodePoint(int run);
