#include "gedcomreader.h"

#include "gedcomerror.h"
#include "tags.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

// The first line must be "0 HEAD" and short; a file that is no GEDCOM is refused before more is read.
constexpr qsizetype HeadLimit = 4096;
// No GEDCOM line comes near this; a longer one is no text file.
constexpr qsizetype LineLimit = 1 << 24;
constexpr qsizetype Chunk = 1 << 20;

bool isTagChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The tags of the tag table, which make up most of a file, share one copy each instead of one per line.
QString tagText(QStringView tag)
{
    if (const Tag known = TagOfAnyCase(tag); known != Tag::Other) return TagText(known);
    return tag.toString().toUpper();
}

// The same for a tag of ASCII letters, digits and _.
QString asciiTagText(QByteArrayView tag)
{
    if (const Tag known = TagOfAnyCase(tag); known != Tag::Other) return TagText(known);
    return QString::fromLatin1(tag).toUpper();
}

constexpr std::array<bool, 256> AsciiTagChars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c)
        chars[static_cast<size_t>(c)] =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return chars;
}();

// Splits one text line into level, id, tag and value; lines that are CONT or CONC keep those tags.
GedcomLine parseLine(QStringView text, int lineNo, bool seven)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    GedcomLine line;
    line.line = lineNo;
    const qsizetype levelStart = i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    if (i == levelStart) throw GedcomError(lineNo, QStringLiteral("a line must begin with its level number"));
    if (i - levelStart > 2)
        throw GedcomError(lineNo, QStringLiteral("level %1 is too deep: levels go from 0 to 99")
                                      .arg(text.mid(levelStart, std::min<qsizetype>(i - levelStart, 12))));
    line.level = text.mid(levelStart, i - levelStart).toInt();
    if (i >= n || text[i] != QLatin1Char(' '))
        throw GedcomError(lineNo, QStringLiteral("the level must be followed by a blank and a tag"));
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && text[i] == QLatin1Char('@')) {
        const qsizetype close = text.indexOf(QLatin1Char('@'), i + 1);
        if (close < 0 || close == i + 1)
            throw GedcomError(lineNo, QStringLiteral("an id must be written @ID@"));
        line.xref = text.mid(i + 1, close - i - 1).toString();
        i = close + 1;
        if (i >= n || text[i] != QLatin1Char(' '))
            throw GedcomError(lineNo, QStringLiteral("the id must be followed by a blank and a tag"));
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
    }
    const qsizetype tagStart = i;
    while (i < n && isTagChar(text[i]))
        ++i;
    if (i == tagStart || (i < n && text[i] != QLatin1Char(' ')))
        throw GedcomError(lineNo, QStringLiteral("a tag of letters and digits is missing"));
    line.tag = tagText(text.mid(tagStart, i - tagStart));
    if (i < n) ++i; // the one blank that separates tag and value
    const QStringView value = text.mid(i);
    if (value.size() > 2 && value.front() == QLatin1Char('@') && value.back() == QLatin1Char('@') &&
        !value.mid(1, value.size() - 2).contains(QLatin1Char('@')) && value[1] != QLatin1Char('#')) {
        line.pointer = true;
        line.value = value.mid(1, value.size() - 2).toString();
    } else {
        line.value = value.toString();
        if (seven && value.startsWith(QLatin1String("@@")))
            line.value.remove(0, 1);
        else if (!seven && value.contains(QLatin1String("@@")))
            line.value.replace(QStringLiteral("@@"), QStringLiteral("@"));
    }
    return line;
}

void checkCharacters(QStringView text, int lineNo)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            throw GedcomError(lineNo,
                              QStringLiteral("the line holds control character 0x%1: this is not a GEDCOM "
                                             "text file")
                                  .arg(c.unicode(), 2, 16, QLatin1Char('0')));
    }
}

// Few values hold an @ at all: a search for one before the pair is faster than a search for the pair.
bool hasDoubleAt(QByteArrayView value)
{
    const char* at = value.data();
    const char* const end = at + value.size();
    while ((at = static_cast<const char*>(std::memchr(at, '@', end - at))) && ++at < end) {
        if (*at == '@') return true;
    }
    return false;
}

enum class Scan { Line, Blank, Decode };

// A line without control characters (so without a Ctrl-Z at its end either) in a set that writes ASCII
// as is, read on its bytes: only its id and value become text, in the line's own buffers. A line of any
// other form, or with bytes that are no character, is left to be read on its decoded text (Decode),
// which gives the same line or the same fault.
Scan scanBytes(QByteArrayView raw, const LineDecoder& decoder, int lineNo, GedcomLine& line, bool seven)
{
    const char* p = raw.data();
    const qsizetype n = raw.size();
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    if (i == n) return Scan::Blank;
    if (p[i] < '0' || p[i] > '9') return Scan::Decode;
    int level = p[i++] - '0';
    if (i < n && p[i] >= '0' && p[i] <= '9') level = level * 10 + (p[i++] - '0');
    if (i >= n || p[i] != ' ') return Scan::Decode;
    while (i < n && p[i] == ' ')
        ++i;
    if (i < n && p[i] == '@') {
        const auto* found =
            static_cast<const char*>(std::memchr(p + i + 1, '@', static_cast<size_t>(n - i - 1)));
        const qsizetype close = found ? found - p : -1;
        if (close < 0 || close == i + 1 || close + 1 >= n || p[close + 1] != ' ') return Scan::Decode;
        const QByteArrayView xref = raw.sliced(i + 1, close - i - 1);
        if (!decoder.decodeInto(xref, line.xref)) return Scan::Decode;
        i = close + 1;
        while (i < n && p[i] == ' ')
            ++i;
    } else if (!line.xref.isNull()) {
        line.xref = QString();
    }
    const qsizetype tagStart = i;
    while (i < n && AsciiTagChars[static_cast<unsigned char>(p[i])])
        ++i;
    if (i == tagStart || (i < n && p[i] != ' ')) return Scan::Decode;
    const QByteArrayView tag = raw.sliced(tagStart, i - tagStart);
    if (i < n) ++i; // the one blank that separates tag and value
    const QByteArrayView value = raw.sliced(i);
    line.pointer = value.size() > 2 && value.front() == '@' && value.back() == '@' &&
                   !std::memchr(value.data() + 1, '@', static_cast<size_t>(value.size() - 2)) &&
                   value[1] != '#';
    if (!decoder.decodeInto(line.pointer ? value.sliced(1, value.size() - 2) : value, line.value))
        return Scan::Decode;
    if (!line.pointer && seven && value.startsWith("@@"))
        line.value.remove(0, 1);
    else if (!line.pointer && !seven && hasDoubleAt(value))
        line.value.replace(QStringLiteral("@@"), QStringLiteral("@"));
    line.tag = asciiTagText(tag);
    line.level = level;
    line.line = lineNo;
    return Scan::Line;
}

// The first byte from i on below 0x20 but a tab (a line end or a control character), or n; eight bytes
// at a time, as lines are long and such bytes few.
qsizetype findControl(const char* p, qsizetype i, qsizetype n)
{
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 highs = 0x8080808080808080;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word = 0;
            std::memcpy(&word, p + i, 8);
            if (((word - 0x20 * ones) & ~word & highs) == 0) { // no byte below 0x20
                i += 8;
                continue;
            }
        }
        for (const qsizetype end = std::min(i + 8, n); i < end; ++i) {
            if (static_cast<unsigned char>(p[i]) < 0x20 && p[i] != '\t') return i;
        }
    }
    return n;
}

// HEAD.GEDC.VERS, read from the bytes of the header.
QString headerVersion(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
    bool inGedc = false;
    for (qsizetype start = 0, lineNo = 1; start < head.size(); ++lineNo) {
        qsizetype end = start;
        while (end < head.size() && head[end] != '\r' && head[end] != '\n')
            ++end;
        const QByteArray text = head.sliced(start, end - start).toByteArray().simplified();
        if (lineNo > 1 && text.startsWith("0 ")) break;
        if (text.startsWith("1 ")) inGedc = text == "1 GEDC";
        if (inGedc && text.startsWith("2 VERS ")) return QString::fromLatin1(text.mid(7));
        start = end + 1;
    }
    return {};
}

} // namespace

int GedcomRecord::child(int index, const QString& tag) const
{
    for (int j = index + 1; j < at(index).end; j = at(j).end) {
        if (at(j).tag == tag) return j;
    }
    return -1;
}

void GedcomRecord::append(GedcomLine line)
{
    place() = std::move(line);
    ++m_count;
}

GedcomLine& GedcomRecord::place()
{
    if (static_cast<size_t>(m_count) == m_lines.size()) m_lines.emplace_back();
    return m_lines[static_cast<size_t>(m_count)];
}

void GedcomRecord::close()
{
    // Each line's subtree ends at the next line of the same or a lower level.
    std::vector<int> stack;
    const int count = m_count;
    for (int i = 0; i < count; ++i) {
        while (!stack.empty() &&
               m_lines[static_cast<size_t>(stack.back())].level >= m_lines[static_cast<size_t>(i)].level) {
            m_lines[static_cast<size_t>(stack.back())].end = i;
            stack.pop_back();
        }
        stack.push_back(i);
    }
    for (const int i : stack)
        m_lines[static_cast<size_t>(i)].end = count;
}

GedcomReader::GedcomReader(QIODevice& in)
    : m_in(in), m_decoder(in.peek(1 << 16)), m_asciiAsIs(m_decoder.asciiAsIs())
{
    m_version = headerVersion(in.peek(1 << 16));
    m_seven = m_version.startsWith(QLatin1String("7."));
    m_in.skip(m_decoder.bomLength());
}

bool GedcomReader::fill()
{
    // Read into the buffer's own room: a new megabyte for each read costs the allocator more than the
    // reading.
    const qsizetype kept = m_buffer.size() - m_at;
    std::memmove(m_buffer.data(), m_buffer.constData() + m_at, static_cast<size_t>(kept));
    m_at = 0;
    m_buffer.resize(kept + Chunk);
    const qint64 read = m_in.read(m_buffer.data() + kept, Chunk);
    m_buffer.resize(kept + std::max<qint64>(read, 0));
    return read > 0;
}

std::optional<QByteArrayView> GedcomReader::rawLine()
{
    const int width = m_decoder.unitWidth();
    const bool big = m_decoder.bigEndian();
    const qsizetype limit = m_lineNo == 0 ? HeadLimit : LineLimit;
    auto unitAt = [&](qsizetype i) -> int {
        const auto a = static_cast<unsigned char>(m_buffer[i]);
        if (width == 1) return a;
        const auto b = static_cast<unsigned char>(m_buffer[i + 1]);
        return big ? (a << 8 | b) : (b << 8 | a);
    };
    qsizetype scanned = 0; // bytes past m_at known to hold no line end
    m_control = false;
    for (;;) {
        if (m_afterCr) {
            if (m_at + width > m_buffer.size()) {
                if (!fill()) return std::nullopt;
                continue;
            }
            m_afterCr = false;
            if (unitAt(m_at) == '\n') m_at += width;
        }
        qsizetype i = m_at + scanned;
        if (width == 1) {
            const char* bytes = m_buffer.constData();
            const qsizetype size = m_buffer.size();
            while ((i = findControl(bytes, i, size)) < size && bytes[i] != '\n' && bytes[i] != '\r') {
                m_control = true;
                ++i;
            }
        } else {
            while (i + width <= m_buffer.size() && unitAt(i) != '\n' && unitAt(i) != '\r')
                i += width;
        }
        if (i + width <= m_buffer.size()) {
            const QByteArrayView line = QByteArrayView(m_buffer).sliced(m_at, i - m_at);
            m_afterCr = unitAt(i) == '\r';
            m_at = i + width;
            ++m_lineNo;
            return line;
        }
        if (i - m_at > limit)
            throw GedcomError(
                m_lineNo + 1,
                m_lineNo == 0
                    ? QStringLiteral("this is not a GEDCOM file: it does not begin with 0 HEAD")
                    : QStringLiteral("the line is longer than %1 MB: this is not a GEDCOM text file")
                          .arg(LineLimit >> 20));
        scanned = i - m_at;
        if (!fill()) {
            if (m_at >= m_buffer.size()) return std::nullopt;
            const QByteArrayView line = QByteArrayView(m_buffer).sliced(m_at);
            m_at = m_buffer.size();
            ++m_lineNo;
            return line;
        }
    }
}

// A line of any form: its text decoded first, then split.
bool GedcomReader::readDecoded(QByteArrayView raw, GedcomLine& line)
{
    LineDecoder::Text decoded = m_decoder.decode(raw);
    // Old DOS files end with Ctrl-Z.
    while (decoded.text.endsWith(QChar(0x1a)))
        decoded.text.chop(1);
    if (decoded.bad) m_badLines.push_back(m_lineNo);
    const QStringView text(decoded.text);
    if (text.trimmed().isEmpty()) return false;
    checkCharacters(text, m_lineNo);
    line = parseLine(text, m_lineNo, m_seven);
    return true;
}

// The next line that is not blank, parsed, with CONT and CONC lines still as they are.
bool GedcomReader::nextLine(GedcomLine& line)
{
    qsizetype blank = 0; // bytes of the blank lines skipped
    for (;;) {
        const std::optional<QByteArrayView> raw = rawLine();
        if (!raw) return false;
        const Scan scan =
            m_asciiAsIs && !m_control ? scanBytes(*raw, m_decoder, m_lineNo, line, m_seven) : Scan::Decode;
        if (scan == Scan::Line || (scan == Scan::Decode && readDecoded(*raw, line))) return true;
        // Before 0 HEAD, as long a run of blank lines as of anything else is no GEDCOM.
        blank += raw->size() + 1;
        if (!m_started && blank > HeadLimit)
            throw GedcomError(m_lineNo,
                              QStringLiteral("this is not a GEDCOM file: it does not begin with 0 HEAD"));
    }
}

bool GedcomReader::skip(Tag tag)
{
    if (!m_started || m_ended || m_done || !m_asciiAsIs || TagOf(m_pending.tag) != tag) return false;
    for (;;) {
        const std::optional<QByteArrayView> raw = rawLine();
        if (!raw) {
            m_ended = true;
            return true;
        }
        // A line of level 0 begins with a 0 after any blanks; only such a line is read whole.
        const qsizetype first =
            std::find_if(raw->begin(), raw->end(), [](char c) { return c != ' ' && c != '\t'; }) -
            raw->begin();
        if (first == raw->size() || (*raw)[first] != '0') continue;
        const Scan scan =
            !m_control ? scanBytes(*raw, m_decoder, m_lineNo, m_pending, m_seven) : Scan::Decode;
        if ((scan == Scan::Line || (scan == Scan::Decode && readDecoded(*raw, m_pending))) &&
            m_pending.level == 0)
            return true;
    }
}

const GedcomRecord* GedcomReader::next()
{
    // The buffer of a value this long is not kept for the lines to come.
    constexpr qsizetype KeptSize = 1024;
    if (m_done) return nullptr;
    if (!m_started) {
        m_ended = !nextLine(m_pending);
        m_started = true;
        if (m_ended) throw GedcomError(std::max(m_lineNo, 1), QStringLiteral("the file is empty"));
        if (m_pending.level != 0 || TagOf(m_pending.tag) != Tag::Head)
            throw GedcomError(m_pending.line,
                              QStringLiteral("this is not a GEDCOM file: it does not begin with 0 HEAD"));
    }
    if (m_ended)
        throw GedcomError(std::max(m_lineNo, 1),
                          QStringLiteral("the file ends without its trailer 0 TRLR: it may be cut short"));
    if (TagOf(m_pending.tag) == Tag::Trlr) {
        m_done = true;
        return nullptr;
    }
    if (IsTag<Tag::Cont>(m_pending.tag) || IsTag<Tag::Conc>(m_pending.tag))
        throw GedcomError(m_pending.line, QStringLiteral("%1 cannot stand at level 0").arg(m_pending.tag));
    m_record.clear();
    std::swap(m_record.place(), m_pending);
    m_record.m_count = 1;
    m_open.assign(1, 0);
    m_openLines.assign(1, m_record.at(0).line);
    for (;;) {
        GedcomLine& line = m_record.place();
        if (line.value.size() > KeptSize) line.value = QString();
        if (line.xref.size() > KeptSize) line.xref = QString();
        if (!nextLine(line)) {
            m_ended = true;
            break;
        }
        if (line.level == 0) {
            std::swap(m_pending, line);
            break;
        }
        if (line.level > static_cast<int>(m_open.size()))
            throw GedcomError(line.line, QStringLiteral("level %1 cannot follow level %2 of line %3: a level "
                                                        "rises by one at most")
                                             .arg(line.level)
                                             .arg(m_open.size() - 1)
                                             .arg(m_openLines.back()));
        if (const bool cont = IsTag<Tag::Cont>(line.tag); cont || IsTag<Tag::Conc>(line.tag)) {
            GedcomLine& parent = m_record.at(m_open[static_cast<size_t>(line.level - 1)]);
            if (cont)
                parent.value += QLatin1Char('\n');
            else if (m_seven)
                m_concLines.push_back(line.line);
            parent.value += line.pointer ? QLatin1Char('@') + line.value + QLatin1Char('@') : line.value;
            continue;
        }
        // The lines at this level and below end here.
        const int index = m_record.m_count;
        for (size_t k = static_cast<size_t>(line.level); k < m_open.size(); ++k)
            m_record.at(m_open[k]).end = index;
        m_open.resize(static_cast<size_t>(line.level));
        m_openLines.resize(static_cast<size_t>(line.level));
        m_open.push_back(index);
        m_openLines.push_back(line.line);
        ++m_record.m_count;
    }
    for (const int open : m_open)
        m_record.at(open).end = m_record.m_count;
    return &m_record;
}
