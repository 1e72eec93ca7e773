#include "gedcomtext.h"

#include "gedcomerror.h"

#include <QStringDecoder>
#include <array>

namespace
{

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; the five unassigned bytes keep their C1 code.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ANSEL spacing characters 0xA1 to 0xCF (0 where unassigned; 0xC7 and 0xCF are both used for sharp s).
constexpr std::array<char16_t, 47> AnselSpacing = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0,
    0x01AF, 0x02BC, 0,      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA, 0x0131,
    0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0, 0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F,
    0x00BF, 0x00A1, 0x00DF, 0x20AC, 0,      0,      0,      0,      0x0065, 0x006F, 0x00DF};

// ANSEL combining marks 0xE0 to 0xFE; in ANSEL they precede the letter they sit on.
constexpr std::array<char16_t, 31> AnselCombining = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x030C, 0x030A,
    0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, 0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333,
    0x0332, 0x0326, 0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313};

// The line, counted from 1, on which a byte stands; CR, LF and CR LF each end a line.
int lineOfOffset(const QByteArray& bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

// The offset of the first byte that does not start or continue a well-formed UTF-8 sequence, or -1.
qsizetype firstInvalidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int more = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return i;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += more + 1;
    }
    return -1;
}

// The value of the header's CHAR line, read from the ASCII bytes of the header, and its line.
QString declaredCharset(const QByteArray& bytes, int* line)
{
    int lineNo = 0;
    qsizetype start = 0;
    const qsizetype limit = std::min<qsizetype>(bytes.size(), 1 << 16);
    while (start < limit) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        ++lineNo;
        const QByteArray text = bytes.mid(start, end - start).trimmed();
        if (lineNo > 1 && text.startsWith("0 ")) break;
        if (text.startsWith("1 CHAR")) {
            *line = lineNo;
            return QString::fromLatin1(text.mid(6).trimmed()).toUpper();
        }
        start = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return {};
}

QString decodeUtf8(const QByteArray& bytes)
{
    if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0)
        throw GedcomError(lineOfOffset(bytes, bad),
                          QStringLiteral("the text is not valid UTF-8 (byte 0x%1)")
                              .arg(static_cast<unsigned char>(bytes[bad]), 2, 16, QLatin1Char('0')));
    return QString::fromUtf8(bytes);
}

QString decodeUtf16(const QByteArray& bytes, bool littleEndian)
{
    QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError() || bytes.size() % 2 != 0) {
        const qsizetype bad = text.indexOf(QChar(QChar::ReplacementCharacter));
        int line = 1 + static_cast<int>(text.left(bad < 0 ? text.size() : bad).count(QLatin1Char('\n')));
        throw GedcomError(line, QStringLiteral("the text is not valid UTF-16"));
    }
    return text;
}

} // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString DecodeAnsel(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    QString marks;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char16_t u = 0;
        if (b < 0x80) {
            u = b;
        } else if (b >= 0xE0 && b <= 0xFE) {
            if (const char16_t mark = AnselCombining[b - 0xE0]) marks += QChar(mark);
            continue;
        } else if (b >= 0xA1 && b <= 0xCF) {
            u = AnselSpacing[b - 0xA1];
        } else if (b == 0x88 || b == 0x89 || b == 0x8D || b == 0x8E) {
            continue; // sorting and joining controls carry nothing here
        }
        text += QChar(u ? u : char16_t(QChar::ReplacementCharacter));
        if (b != '\r' && b != '\n') {
            text += marks;
            marks.clear();
        }
    }
    text += marks;
    return text.normalized(QString::NormalizationForm_C);
}

QString CharsetName(GedcomCharset charset)
{
    switch (charset) {
    case GedcomCharset::Utf8:
        return QStringLiteral("UTF-8");
    case GedcomCharset::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case GedcomCharset::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case GedcomCharset::Ascii:
        return QStringLiteral("ASCII");
    case GedcomCharset::Ansi:
        return QStringLiteral("ANSI");
    case GedcomCharset::Ansel:
        break;
    }
    return QStringLiteral("ANSEL");
}

DecodedGedcom DecodeGedcom(const QByteArray& raw)
{
    QByteArray bytes = raw;
    // Old DOS files end with Ctrl-Z.
    while (bytes.endsWith('\x1a'))
        bytes.chop(1);
    if (bytes.startsWith("\xEF\xBB\xBF")) return {decodeUtf8(bytes.mid(3)), GedcomCharset::Utf8, {}, 0};
    if (bytes.startsWith("\xFF\xFE")) return {decodeUtf16(bytes.mid(2), true), GedcomCharset::Utf16LE, {}, 0};
    if (bytes.startsWith("\xFE\xFF"))
        return {decodeUtf16(bytes.mid(2), false), GedcomCharset::Utf16BE, {}, 0};
    if (bytes.size() >= 2 && bytes[0] == '0' && bytes[1] == 0)
        return {decodeUtf16(bytes, true), GedcomCharset::Utf16LE, {}, 0};
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] == '0')
        return {decodeUtf16(bytes, false), GedcomCharset::Utf16BE, {}, 0};

    int charLine = 0;
    const QString declared = declaredCharset(bytes, &charLine);
    if (declared == QLatin1String("ANSEL")) return {DecodeAnsel(bytes), GedcomCharset::Ansel, {}, charLine};
    // ASCII files often carry a stray 8-bit letter; Windows-1252 reads it as their writers meant.
    if (declared == QLatin1String("ASCII") || declared == QLatin1String("US-ASCII"))
        return {DecodeWindows1252(bytes), GedcomCharset::Ascii, {}, charLine};
    for (const char* ansi :
         {"ANSI", "WINDOWS-1252", "CP1252", "WINDOWS", "IBM WINDOWS", "ISO-8859-1", "LATIN1"}) {
        if (declared == QLatin1String(ansi))
            return {DecodeWindows1252(bytes), GedcomCharset::Ansi, {}, charLine};
    }
    // UTF-8 and UNICODE without zero bytes are UTF-8.
    if (declared == QLatin1String("UTF-8") || declared == QLatin1String("UTF8") ||
        declared == QLatin1String("UNICODE"))
        return {decodeUtf8(bytes), GedcomCharset::Utf8, {}, charLine};
    // No CHAR line, or one naming a set not known here: UTF-8 when the bytes are, else Windows-1252.
    const QString unknown = declared.isEmpty() ? QStringLiteral("(none)") : declared;
    if (firstInvalidUtf8(bytes) < 0)
        return {QString::fromUtf8(bytes), GedcomCharset::Utf8, unknown, charLine};
    return {DecodeWindows1252(bytes), GedcomCharset::Ansi, unknown, charLine};
}
