#include "gedcomwriter.h"

#include <QStringList>

namespace
{

constexpr int MaxLineBytes = 253; // 255 with CR LF
constexpr qsizetype FlushAt = 1 << 20;

int utf8Length(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    return c.isSurrogate() ? 2 : 3; // a surrogate pair makes four together
}

bool splittable(const QString& s, qsizetype at)
{
    const QChar before = s[at - 1];
    const QChar after = s[at];
    return before != QLatin1Char(' ') && after != QLatin1Char(' ') && !(before == QLatin1Char('@')) &&
           !after.isLowSurrogate() && !after.isMark();
}

// Appended a character at a time: tags and ids are short, and a copy of each would cost more than
// the writing. As QString::toLatin1 does, a character beyond Latin-1 becomes '?'.
void appendLatin1(QByteArray& out, QStringView text)
{
    for (const QChar c : text)
        out += c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?';
}

void appendLevel(QByteArray& out, int level)
{
    if (level >= 0 && level < 10)
        out += static_cast<char>('0' + level);
    else
        out += QByteArray::number(level);
}

} // namespace

GedcomWriter::GedcomWriter(QIODevice& out) : m_device(out)
{
    m_out.reserve(FlushAt + 1024);
}

void GedcomWriter::put(int level, const QString& tag, const QByteArray& value)
{
    appendLevel(m_out, level);
    m_out += ' ';
    appendLatin1(m_out, tag);
    if (!value.isEmpty()) {
        m_out += ' ';
        m_out += value;
    }
    m_out += "\r\n";
    if (m_out.size() >= FlushAt) flush();
}

void GedcomWriter::flush()
{
    if (m_out.isEmpty()) return;
    m_device.write(m_out);
    // Emptied, not freed: the buffer fills again at once.
    m_out.resize(0);
}

void GedcomWriter::record(const QString& xref, const QString& tag)
{
    m_out += "0 @";
    appendLatin1(m_out, xref);
    m_out += "@ ";
    appendLatin1(m_out, tag);
    m_out += "\r\n";
}

void GedcomWriter::pointer(int level, const QString& tag, const QString& xref)
{
    appendLevel(m_out, level);
    m_out += ' ';
    appendLatin1(m_out, tag);
    m_out += " @";
    appendLatin1(m_out, xref);
    m_out += "@\r\n";
    if (m_out.size() >= FlushAt) flush();
}

void GedcomWriter::emitLong(int level, const QString& tag, const QString& piece, int concLevel)
{
    QString currentTag = tag;
    int currentLevel = level;
    qsizetype pos = 0;
    do {
        const int budget =
            MaxLineBytes - static_cast<int>(QByteArray::number(currentLevel).size() + currentTag.size() + 2);
        qsizetype cut = pos;
        int bytes = 0;
        while (cut < piece.size() && bytes + utf8Length(piece[cut]) <= budget)
            bytes += utf8Length(piece[cut++]);
        if (cut < piece.size()) {
            qsizetype at = cut;
            while (at > pos + 1 && !splittable(piece, at))
                --at;
            if (at > pos + 1)
                cut = at;
            else if (piece[cut].isLowSurrogate())
                --cut;
        }
        put(currentLevel, currentTag, piece.mid(pos, cut - pos).toUtf8());
        pos = cut;
        currentTag = QStringLiteral("CONC");
        currentLevel = concLevel;
    } while (pos < piece.size());
}

void GedcomWriter::text(int level, const QString& tag, const QString& value)
{
    // Most values are one short line: written as they are, without looking for a place to split.
    const qsizetype digits = level >= 0 && level < 10 ? 1 : QByteArray::number(level).size();
    const qsizetype budget = MaxLineBytes - (digits + tag.size() + 2);
    if (value.size() * 3 <= budget && !value.contains(QLatin1Char('@')) &&
        !value.contains(QLatin1Char('\n'))) {
        put(level, tag, value.toUtf8());
        return;
    }
    QString escaped = value;
    escaped.replace(QLatin1Char('@'), QStringLiteral("@@"));
    const QStringList pieces = escaped.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i == 0)
            emitLong(level, tag, pieces[i], level + 1);
        else
            emitLong(level + 1, QStringLiteral("CONT"), pieces[i], level + 1);
    }
}
