#pragma once

#include <QByteArray>
#include <QString>

// The character sets other programs write GEDCOM in, and turning the file's bytes into text.
enum class GedcomCharset { Utf8, Utf16LE, Utf16BE, Ascii, Ansi, Ansel };

struct DecodedGedcom {
    QString text;
    GedcomCharset charset;
    // The CHAR value when it named a set this reader does not know and the text was read as another.
    QString unknownCharset;
    int charLine = 0;
};

// A byte-order mark or the zero bytes of UTF-16 decide first; otherwise the header's CHAR line.
// Throws GedcomError naming the line of a byte sequence that is not text in the declared set.
DecodedGedcom DecodeGedcom(const QByteArray& bytes);

// Exposed for tests: ANSEL, whose combining marks come before their letter, into composed Unicode.
QString DecodeAnsel(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);
QString CharsetName(GedcomCharset charset);
