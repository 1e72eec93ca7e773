#include "gedcomtext.h"

#include <QStringDecoder>
#include <array>

namespace
{

constexpr char16_t Replacement = QChar::ReplacementCharacter;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; five of those bytes are no character (0).
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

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

// The length of the well-formed UTF-8 sequence at p[i] and its code point, or 0 when the byte there does
// not begin one.
int utf8Sequence(const unsigned char* p, qsizetype i, qsizetype n, char32_t& cp)
{
    const unsigned char c = p[i];
    cp = c;
    if (c < 0x80) return 1;
    int more = 0;
    char32_t min = 0;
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

int utf8Length(const unsigned char* p, qsizetype i, qsizetype n)
{
    char32_t cp = 0;
    return utf8Sequence(p, i, n, cp);
}

// Room for size characters in text, in its own buffer when it has one that no other string shares.
QChar* resized(QString& text, qsizetype size)
{
    if (text.isDetached())
        text.resize(size);
    else
        text = QString(size, Qt::Uninitialized);
    return text.data();
}

// Only well-formed sequences: a byte that is no character ends it with false.
bool utf8Into(QByteArrayView bytes, QString& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QChar* const begin = resized(text, n); // no sequence gives more UTF-16 units than it has bytes
    QChar* to = begin;
    for (qsizetype i = 0; i < n;) {
        char32_t cp = 0;
        const int length = utf8Sequence(p, i, n, cp);
        if (length == 0) return false;
        i += length;
        if (cp >= 0x10000) {
            *to++ = QChar(QChar::highSurrogate(cp));
            *to++ = QChar(QChar::lowSurrogate(cp));
        } else {
            *to++ = QChar(char16_t(cp));
        }
    }
    text.resize(to - begin);
    return true;
}

using Text = LineDecoder::Text;

Text decodeUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    Text out;
    qsizetype run = 0; // where the current stretch of valid text began
    for (qsizetype i = 0; i < n;) {
        const int length = utf8Length(p, i, n);
        if (length > 0) {
            i += length;
            continue;
        }
        out.text += QString::fromUtf8(bytes.sliced(run, i - run));
        out.text += QChar(Replacement);
        out.bad = true;
        run = ++i;
    }
    if (run == 0) return {QString::fromUtf8(bytes), false};
    out.text += QString::fromUtf8(bytes.sliced(run));
    return out;
}

Text decodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    auto unit = [&](qsizetype i) -> char16_t {
        return littleEndian ? char16_t(p[2 * i] | p[2 * i + 1] << 8) : char16_t(p[2 * i] << 8 | p[2 * i + 1]);
    };
    Text out;
    out.text.resize(units);
    QChar* to = out.text.data();
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            *to++ = QChar(u);
            *to++ = QChar(unit(++i));
        } else if (QChar::isSurrogate(u)) {
            out.bad = true;
            *to++ = QChar(Replacement);
        } else {
            *to++ = QChar(u);
        }
    }
    out.bad = out.bad || bytes.size() % 2 != 0; // a last byte without its pair
    return out;
}

// A single-byte set that is ASCII below 0x80: the bytes from 0x80 on that the table holds are read
// through it, the rest are Latin-1; a byte the table leaves unassigned becomes U+FFFD and gives false.
template <std::size_t N>
bool singleByteInto(QByteArrayView bytes, const std::array<char16_t, N>& fromX80, QString& text)
{
    QChar* at = resized(text, bytes.size());
    bool good = true;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char16_t u = b >= 0x80 && b < 0x80 + N ? fromX80[b - 0x80] : char16_t(b);
        if (u == 0 && b != 0) {
            u = Replacement;
            good = false;
        }
        *at++ = QChar(u);
    }
    return good;
}

template <std::size_t N> Text decodeSingleByte(QByteArrayView bytes, const std::array<char16_t, N>& fromX80)
{
    Text out;
    out.bad = !singleByteInto(bytes, fromX80, out.text);
    return out;
}

Text decodeAnsel(QByteArrayView bytes)
{
    Text out;
    out.text.reserve(bytes.size());
    QString marks;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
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
        out.bad = out.bad || !u;
        out.text += QChar(u ? u : Replacement);
        out.text += marks;
        marks.clear();
    }
    out.text += marks;
    out.text = out.text.normalized(QString::NormalizationForm_C);
    return out;
}

bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == QLatin1String(n)) return true;
    }
    return false;
}

} // namespace

LineDecoder::LineDecoder(QByteArrayView head)
{
    choose(head);
}

// The CHAR line is read from the ASCII bytes of the header.
void LineDecoder::choose(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_bomLength = 3;
        m_charset = QStringLiteral("UTF-8");
        return;
    }
    const bool le = head.startsWith("\xFF\xFE") || (head.size() >= 2 && head[0] == '0' && head[1] == 0);
    const bool be = head.startsWith("\xFE\xFF") || (head.size() >= 2 && head[0] == 0 && head[1] == '0');
    if (le || be) {
        m_kind = le ? Kind::Utf16LE : Kind::Utf16BE;
        m_bomLength = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") ? 2 : 0;
        m_charset = le ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
        return;
    }
    QString declared;
    // GEDCOM 7 has no CHAR line: it is always UTF-8.
    bool inGedc = false, version7 = false;
    for (qsizetype start = 0, lineNo = 1; start < head.size(); ++lineNo) {
        qsizetype end = start;
        while (end < head.size() && head[end] != '\r' && head[end] != '\n')
            ++end;
        const QByteArray text = head.sliced(start, end - start).toByteArray().trimmed();
        if (lineNo > 1 && text.startsWith("0 ")) break;
        if (text.startsWith("1 ")) inGedc = text == "1 GEDC";
        if (inGedc && text.startsWith("2 VERS 7")) version7 = true;
        if (text.startsWith("1 CHAR")) {
            declared = QString::fromLatin1(text.mid(6).trimmed()).toUpper();
            m_charLine = static_cast<int>(lineNo);
            break;
        }
        start = end + (end + 1 < head.size() && head[end] == '\r' && head[end + 1] == '\n' ? 2 : 1);
    }
    if (declared == QLatin1String("ANSEL")) {
        m_kind = Kind::Ansel;
        m_charset = declared;
    } else if (oneOf(declared, {"ASCII", "US-ASCII"})) {
        // ASCII files often carry a stray 8-bit letter; Windows-1252 reads it as their writers meant.
        m_kind = Kind::Windows1252;
        m_charset = QStringLiteral("ASCII");
    } else if (oneOf(declared,
                     {"ANSI", "WINDOWS-1252", "CP1252", "WINDOWS", "IBM WINDOWS", "ISO-8859-1", "LATIN1"})) {
        m_kind = Kind::Windows1252;
        m_charset = QStringLiteral("ANSI");
    } else if (oneOf(declared,
                     {"IBMPC", "IBM PC", "IBM DOS", "IBM-PC", "CP437", "IBM437", "MSDOS", "MS-DOS"})) {
        m_kind = Kind::Cp437;
        m_charset = QStringLiteral("IBM PC (code page 437)");
    } else if (oneOf(declared, {"UTF-8", "UTF8", "UNICODE"})) {
        // UNICODE without zero bytes is UTF-8.
        m_charset = QStringLiteral("UTF-8");
    } else if (!declared.isEmpty() && QStringDecoder(declared.toLatin1().constData()).isValid()) {
        m_kind = Kind::Named;
        m_named = declared.toLatin1();
        m_charset = declared;
    } else {
        // No CHAR line, or one naming a set not known here: UTF-8 when the header is, else Windows-1252.
        bool utf8 = true;
        const auto* p = reinterpret_cast<const unsigned char*>(head.data());
        for (qsizetype i = 0; utf8 && i < head.size();) {
            const int length = utf8Length(p, i, head.size());
            // A sequence cut off at the end of the head may go on after it.
            utf8 = length > 0 || head.size() - i < 4;
            i += std::max(length, 1);
        }
        m_kind = utf8 ? Kind::Utf8 : Kind::Windows1252;
        m_charset = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("ANSI");
        if (!(declared.isEmpty() && version7 && utf8)) m_unknown = declared.isEmpty() ? QStringLiteral("(none)") : declared;
    }
}

LineDecoder::Text LineDecoder::decode(QByteArrayView line) const
{
    switch (m_kind) {
    case Kind::Utf8:
        return decodeUtf8(line);
    case Kind::Utf16LE:
    case Kind::Utf16BE:
        return decodeUtf16(line, m_kind == Kind::Utf16LE);
    case Kind::Windows1252:
        return decodeSingleByte(line, Cp1252High);
    case Kind::Cp437:
        return decodeSingleByte(line, Cp437High);
    case Kind::Ansel:
        return decodeAnsel(line);
    case Kind::Named:
        break;
    }
    QStringDecoder decoder(m_named.constData(), QStringConverter::Flag::Stateless);
    Text out{decoder(line), false};
    out.bad = decoder.hasError();
    return out;
}

bool LineDecoder::decodeInto(QByteArrayView bytes, QString& text) const
{
    // Nearly all text is ASCII: it is widened as it is checked.
    QChar* to = resized(text, bytes.size());
    unsigned char high = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        high |= b;
        *to++ = QChar(char16_t(b));
    }
    if (high < 0x80) return true;
    switch (m_kind) {
    case Kind::Utf8:
        return utf8Into(bytes, text);
    case Kind::Windows1252:
        return singleByteInto(bytes, Cp1252High, text);
    case Kind::Cp437:
        return singleByteInto(bytes, Cp437High, text);
    default:
        return false;
    }
}
