#include "gedcomreader.h"

#include "gedcomerror.h"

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

// The tags that make up most of a file share one copy each instead of one per line.
QString tagText(QStringView tag)
{
    static const QStringList common = {
        QStringLiteral("INDI"), QStringLiteral("FAM"),  QStringLiteral("NAME"), QStringLiteral("SEX"),
        QStringLiteral("BIRT"), QStringLiteral("DEAT"), QStringLiteral("DATE"), QStringLiteral("PLAC"),
        QStringLiteral("NOTE"), QStringLiteral("FAMC"), QStringLiteral("FAMS"), QStringLiteral("HUSB"),
        QStringLiteral("WIFE"), QStringLiteral("CHIL"), QStringLiteral("MARR"), QStringLiteral("EVEN"),
        QStringLiteral("TYPE"), QStringLiteral("CONT"), QStringLiteral("CONC"), QStringLiteral("GIVN"),
        QStringLiteral("SURN"), QStringLiteral("SOUR")};
    // Tags are nearly always upper case: an exact match is looked for before one in any case.
    for (const QString& known : common) {
        if (tag == known) return known;
    }
    for (const QString& known : common) {
        if (tag.size() == known.size() && tag.compare(known, Qt::CaseInsensitive) == 0) return known;
    }
    return tag.toString().toUpper();
}

// Splits one text line into level, id, tag and value; lines that are CONT or CONC keep those tags.
GedcomLine parseLine(QStringView text, int lineNo)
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
        if (value.contains(QLatin1String("@@")))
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

} // namespace

int GedcomRecord::child(int index, const QString& tag) const
{
    for (int j = index + 1; j < at(index).end; j = at(j).end) {
        if (at(j).tag == tag) return j;
    }
    return -1;
}

void GedcomRecord::close()
{
    // Each line's subtree ends at the next line of the same or a lower level.
    std::vector<int> stack;
    const int count = static_cast<int>(m_lines.size());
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

GedcomReader::GedcomReader(QIODevice& in) : m_in(in), m_decoder(in.peek(1 << 16))
{
    m_in.skip(m_decoder.bomLength());
}

bool GedcomReader::fill()
{
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    const QByteArray more = m_in.read(Chunk);
    m_buffer += more;
    return !more.isEmpty();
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
            while (i < size && bytes[i] != '\n' && bytes[i] != '\r')
                ++i;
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

// The next line that is not blank, parsed, with CONT and CONC lines still as they are.
std::optional<GedcomLine> GedcomReader::nextLine()
{
    qsizetype blank = 0; // bytes of the blank lines skipped
    for (;;) {
        const std::optional<QByteArrayView> raw = rawLine();
        if (!raw) return std::nullopt;
        LineDecoder::Text decoded = m_decoder.decode(*raw);
        // Old DOS files end with Ctrl-Z.
        while (decoded.text.endsWith(QChar(0x1a)))
            decoded.text.chop(1);
        if (decoded.bad) m_badLines.push_back(m_lineNo);
        const QStringView text(decoded.text);
        if (text.trimmed().isEmpty()) {
            // Before 0 HEAD, as long a run of blank lines as of anything else is no GEDCOM.
            blank += raw->size() + 1;
            if (!m_started && blank > HeadLimit)
                throw GedcomError(m_lineNo,
                                  QStringLiteral("this is not a GEDCOM file: it does not begin with 0 HEAD"));
            continue;
        }
        checkCharacters(text, m_lineNo);
        return parseLine(text, m_lineNo);
    }
}

const GedcomRecord* GedcomReader::next()
{
    if (m_done) return nullptr;
    if (!m_started) {
        m_pending = nextLine();
        m_started = true;
        if (!m_pending) throw GedcomError(std::max(m_lineNo, 1), QStringLiteral("the file is empty"));
        if (m_pending->level != 0 || m_pending->tag != QLatin1String("HEAD"))
            throw GedcomError(m_pending->line,
                              QStringLiteral("this is not a GEDCOM file: it does not begin with 0 HEAD"));
    }
    if (!m_pending)
        throw GedcomError(std::max(m_lineNo, 1),
                          QStringLiteral("the file ends without its trailer 0 TRLR: it may be cut short"));
    if (m_pending->tag == QLatin1String("TRLR")) {
        m_done = true;
        return nullptr;
    }
    if (m_pending->tag == QLatin1String("CONT") || m_pending->tag == QLatin1String("CONC"))
        throw GedcomError(m_pending->line, QStringLiteral("%1 cannot stand at level 0").arg(m_pending->tag));
    m_record.clear();
    m_open.assign(1, 0);
    m_openLines.assign(1, m_pending->line);
    m_record.append(std::move(*m_pending));
    m_pending.reset();
    for (;;) {
        std::optional<GedcomLine> line = nextLine();
        if (!line || line->level == 0) {
            m_pending = std::move(line);
            break;
        }
        if (line->level > static_cast<int>(m_open.size()))
            throw GedcomError(line->line,
                              QStringLiteral("level %1 cannot follow level %2 of line %3: a level "
                                             "rises by one at most")
                                  .arg(line->level)
                                  .arg(m_open.size() - 1)
                                  .arg(m_openLines.back()));
        if (line->tag == QLatin1String("CONT") || line->tag == QLatin1String("CONC")) {
            GedcomLine& parent = m_record.at(m_open[static_cast<size_t>(line->level - 1)]);
            if (line->tag == QLatin1String("CONT")) parent.value += QLatin1Char('\n');
            parent.value += line->pointer ? QLatin1Char('@') + line->value + QLatin1Char('@') : line->value;
            continue;
        }
        m_open.resize(static_cast<size_t>(line->level));
        m_openLines.resize(static_cast<size_t>(line->level));
        m_open.push_back(static_cast<int>(m_record.lines().size()));
        m_openLines.push_back(line->line);
        m_record.append(std::move(*line));
    }
    m_record.close();
    return &m_record;
}
