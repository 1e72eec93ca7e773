#include "gedcomtext.h"

#include <QStringDecoder>
#include <array>

namespace
{

constexpr char16_t Replacement = QChar::ReplacementCharacter;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; the five unassigned bytes keep their C1 code.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code page 437, the DOS set, from 0x80 to 0xFF.
constexpr std::array<char16_t, 128> Cp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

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

// Counts lines while a decoder walks the file, and notes each line that held an invalid byte once.
class LineCounter
{
public:
    // Called for each unit in order: a byte, or a UTF-16 code unit.
    void step(char16_t unit)
    {
        if (unit == u'\n') {
            if (!m_afterCr) ++m_line;
            m_afterCr = false;
        } else {
            m_afterCr = unit == u'\r';
            if (m_afterCr) ++m_line;
        }
    }
    void bad()
    {
        if (m_bad.empty() || m_bad.back() != m_line) m_bad.push_back(m_line);
    }
    std::vector<int> take() { return std::move(m_bad); }

private:
    int m_line = 1;
    bool m_afterCr = false;
    std::vector<int> m_bad;
};

// The length of the well-formed UTF-8 sequence at p[i], or 0 when the byte there does not begin one.
int utf8Length(const unsigned char* p, qsizetype i, qsizetype n)
{
    const unsigned char c = p[i];
    if (c < 0x80) return 1;
    int more = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if ((c & 0xE0) == 0xC0) {
        more = 1;
        min = 0x80;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        min = 0x800;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        min = 0x10000;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (int k = 1; k <= more; ++k) {
        if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return more + 1;
}

bool isUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0, n = bytes.size(); i < n;) {
        const int length = utf8Length(p, i, n);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

DecodedGedcom decodeUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    LineCounter lines;
    QString text;
    text.reserve(n);
    qsizetype run = 0; // where the current stretch of valid text began
    for (qsizetype i = 0; i < n;) {
        const int length = utf8Length(p, i, n);
        if (length == 0) {
            text += QString::fromUtf8(bytes.constData() + run, i - run);
            text += QChar(Replacement);
            lines.bad();
            run = ++i;
            continue;
        }
        if (length == 1) lines.step(p[i]);
        i += length;
    }
    text += QString::fromUtf8(bytes.constData() + run, n - run);
    return {std::move(text), QStringLiteral("UTF-8"), {}, 0, lines.take()};
}

DecodedGedcom decodeUtf16(const QByteArray& bytes, bool littleEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype units = bytes.size() / 2;
    auto unit = [&](qsizetype i) -> char16_t {
        return littleEndian ? char16_t(p[2 * i] | p[2 * i + 1] << 8) : char16_t(p[2 * i] << 8 | p[2 * i + 1]);
    };
    LineCounter lines;
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        lines.step(u);
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            *out++ = QChar(u);
            *out++ = QChar(unit(++i));
        } else if (QChar::isSurrogate(u)) {
            lines.bad();
            *out++ = QChar(Replacement);
        } else {
            *out++ = QChar(u);
        }
    }
    if (bytes.size() % 2 != 0) lines.bad(); // a last byte without its pair
    return {std::move(text),
            littleEndian ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE"),
            {},
            0,
            lines.take()};
}

QString decodeCp437(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 ? Cp437High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Windows-1252 is Latin-1 apart from 0x80 to 0x9F.
QString decodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

DecodedGedcom decodeAnsel(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    QString marks;
    LineCounter lines;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        lines.step(b);
        char16_t u = 0;
        if (b < 0x80) {
            u = b;
        } else if (b >= 0xE0 && b <= 0xFE) {
            if (const char16_t mark = AnselCombining[b - 0xE0]) {
                marks += QChar(mark);
                continue;
            }
        } else if (b >= 0xA1 && b <= 0xCF) {
            u = AnselSpacing[b - 0xA1];
        } else if (b == 0x88 || b == 0x89 || b == 0x8D || b == 0x8E) {
            continue; // sorting and joining controls carry nothing here
        }
        if (!u) lines.bad();
        text += QChar(u ? u : Replacement);
        if (b != '\r' && b != '\n') {
            text += marks;
            marks.clear();
        }
    }
    text += marks;
    return {text.normalized(QString::NormalizationForm_C), QStringLiteral("ANSEL"), {}, 0, lines.take()};
}

// A set Qt's converters know by name, read line by line so that a line with an invalid byte is known.
DecodedGedcom decodeNamed(const QByteArray& bytes, const QString& name)
{
    DecodedGedcom decoded{{}, name, {}, 0, {}};
    int line = 1;
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
        decoded.text += decoder(QByteArrayView(bytes).sliced(start, end - start));
        if (decoder.hasError()) decoded.badLines.push_back(line);
        start = end;
    }
    return decoded;
}

// The value of the header's CHAR line, read from the ASCII bytes of the header, and its line.
struct Declared {
    QString name;
    int line = 0;
};

Declared declaredCharset(const QByteArray& bytes)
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
        if (text.startsWith("1 CHAR")) return {QString::fromLatin1(text.mid(6).trimmed()).toUpper(), lineNo};
        start = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return {};
}

// Text from a set in which every byte is a character.
DecodedGedcom whole(QString text, const QString& charset)
{
    return {std::move(text), charset, {}, 0, {}};
}

bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == QLatin1String(n)) return true;
    }
    return false;
}

DecodedGedcom decodeDeclared(const QByteArray& bytes, const QString& declared)
{
    if (declared == QLatin1String("ANSEL")) return decodeAnsel(bytes);
    // ASCII files often carry a stray 8-bit letter; Windows-1252 reads it as their writers meant.
    if (oneOf(declared, {"ASCII", "US-ASCII"}))
        return whole(decodeWindows1252(bytes), QStringLiteral("ASCII"));
    if (oneOf(declared, {"ANSI", "WINDOWS-1252", "CP1252", "WINDOWS", "IBM WINDOWS", "ISO-8859-1", "LATIN1"}))
        return whole(decodeWindows1252(bytes), QStringLiteral("ANSI"));
    if (oneOf(declared, {"IBMPC", "IBM PC", "IBM DOS", "IBM-PC", "CP437", "IBM437", "MSDOS", "MS-DOS"}))
        return whole(decodeCp437(bytes), QStringLiteral("IBM PC (code page 437)"));
    // UTF-8 and UNICODE without zero bytes are UTF-8.
    if (oneOf(declared, {"UTF-8", "UTF8", "UNICODE"})) return decodeUtf8(bytes);
    if (!declared.isEmpty() && QStringDecoder(declared.toLatin1().constData()).isValid())
        return decodeNamed(bytes, declared);
    // No CHAR line, or one naming a set not known here: UTF-8 when the bytes are, else Windows-1252.
    DecodedGedcom guessed =
        isUtf8(bytes) ? decodeUtf8(bytes) : whole(decodeWindows1252(bytes), QStringLiteral("ANSI"));
    guessed.unknownCharset = declared.isEmpty() ? QStringLiteral("(none)") : declared;
    return guessed;
}

} // namespace

DecodedGedcom DecodeGedcom(const QByteArray& raw)
{
    QByteArray bytes = raw;
    // Old DOS files end with Ctrl-Z.
    while (bytes.endsWith('\x1a'))
        bytes.chop(1);
    if (bytes.startsWith("\xEF\xBB\xBF")) return decodeUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) return decodeUtf16(bytes.mid(2), true);
    if (bytes.startsWith("\xFE\xFF")) return decodeUtf16(bytes.mid(2), false);
    if (bytes.size() >= 2 && bytes[0] == '0' && bytes[1] == 0) return decodeUtf16(bytes, true);
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] == '0') return decodeUtf16(bytes, false);

    const Declared declared = declaredCharset(bytes);
    DecodedGedcom decoded = decodeDeclared(bytes, declared.name);
    decoded.charLine = declared.line;
    return decoded;
}
