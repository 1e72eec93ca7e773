#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The file's bytes as text, in the character set other programs wrote them in.
struct DecodedGedcom {
    QString text;
    QString charset; // the set read, as the report names it
    // The CHAR value when it named a set this reader does not know and the text was read as another.
    QString unknownCharset;
    int charLine = 0;
    // The lines (counted from 1, ascending, each once) holding bytes that are no character in the set
    // read; each such byte sequence became U+FFFD.
    std::vector<int> badLines;
};

// A byte-order mark or the zero bytes of UTF-16 decide first; otherwise the header's CHAR line.
DecodedGedcom DecodeGedcom(const QByteArray& bytes);
