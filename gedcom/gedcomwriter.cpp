#include "gedcomwriter.h"

#include "gedcom7.h"
#include "tags.h"
#include "utf8.h"

#include <QStringList>
#include <algorithm>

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

// Tags and ids are short: copied a character at a time, as QString::toLatin1 does (a character beyond
// Latin-1 becomes '?').
char* putLatin1(char* out, QStringView text)
{
    for (const QChar c : text)
        *out++ = c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?';
    return out;
}

char* putLevel(char* out, int level)
{
    if (level >= 0 && level < 10) {
        *out++ = static_cast<char>('0' + level);
        return out;
    }
    const QByteArray digits = QByteArray::number(level);
    return std::copy(digits.begin(), digits.end(), out);
}

char* putText(char* out, const char* text)
{
    while (*text)
        *out++ = *text++;
    return out;
}

constexpr qsizetype LevelBytes = 11; // the longest int

template <class Bytes> char* copyBytes(char* out, Bytes bytes)
{
    return std::copy(bytes.data(), bytes.data() + bytes.size(), out);
}

// Bytes that each version writes as they stand when they fit the line: plain UTF-8 without a control,
// a C1 control or an @.
bool writtenAsIs(QByteArrayView utf8)
{
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<uchar>(utf8[i]);
        if (c < 0x20 || c == 0x7F || c == '@' || (c == 0xC2 && i + 1 < utf8.size() && static_cast<uchar>(utf8[i + 1]) < 0xA0))
            return false;
    }
    return IsPlainUtf8(utf8);
}

} // namespace

// The buffer grows to what a flush gives the device and stays: a writer of a few lines takes no more.
GedcomWriter::GedcomWriter(QIODevice& out, GedcomVersion version) : m_device(out), m_version(version) {}

QString GedcomWriter::xref(const QString& id) const
{
    return m_version == GedcomVersion::V70 ? Xref70(id) : Xref551(id);
}

// Each line is written into room made for its longest form at the end of the buffer, which is then cut
// to what was written: no copy of any part, no growing a byte at a time.
char* GedcomWriter::room(qsizetype bytes)
{
    const qsizetype at = m_out.size();
    m_out.resize(at + bytes);
    return m_out.data() + at;
}

void GedcomWriter::close(const char* end)
{
    m_out.resize(end - m_out.constData());
    if (m_out.size() >= FlushAt) flush();
}

void GedcomWriter::put(int level, QStringView tag, QStringView value)
{
    char* out = room(LevelBytes + tag.size() + m_utf8.requiredSpace(value.size()) + 4);
    out = putLevel(out, level);
    *out++ = ' ';
    out = putLatin1(out, tag);
    if (!value.isEmpty()) {
        *out++ = ' ';
        out = m_utf8.appendToBuffer(out, value);
    }
    close(putText(out, "\r\n"));
}

void GedcomWriter::putBytes(int level, QStringView tag, QByteArrayView value)
{
    char* out = room(LevelBytes + tag.size() + value.size() + 4);
    out = putLevel(out, level);
    *out++ = ' ';
    out = putLatin1(out, tag);
    if (!value.isEmpty()) {
        *out++ = ' ';
        out = copyBytes(out, value);
    }
    close(putText(out, "\r\n"));
}

void GedcomWriter::textUtf8(int level, QStringView tag, QByteArrayView value)
{
    const qsizetype digits = level >= 0 && level < 10 ? 1 : QByteArray::number(level).size();
    if ((m_version == GedcomVersion::V70 || value.size() <= MaxLineBytes - (digits + tag.size() + 2)) &&
        writtenAsIs(value)) {
        putBytes(level, tag, value);
        return;
    }
    text(level, tag.toString(), QString::fromUtf8(value));
}

void GedcomWriter::madeRecord(QLatin1StringView xref, QStringView tag)
{
    char* out = putText(room(xref.size() + tag.size() + 7), "0 @");
    out = putText(copyBytes(out, xref), "@ ");
    close(putText(putLatin1(out, tag), "\r\n"));
}

void GedcomWriter::madePointer(int level, QStringView tag, QLatin1StringView xref)
{
    char* out = putLevel(room(LevelBytes + tag.size() + xref.size() + 5), level);
    *out++ = ' ';
    out = putText(putLatin1(out, tag), " @");
    close(putText(copyBytes(out, xref), "@\r\n"));
}

void GedcomWriter::lines(QByteArrayView written)
{
    m_out += written;
    if (m_out.size() >= FlushAt) flush();
}

void GedcomWriter::flush()
{
    // A file can take part of the bytes (at a size limit, on a full disk): the rest is offered again, so
    // that the device refuses it and keeps the error.
    for (qsizetype at = 0; at < m_out.size();) {
        const qint64 taken = m_device.write(m_out.constData() + at, m_out.size() - at);
        if (taken <= 0) break;
        at += taken;
    }
    // Emptied, not freed: the buffer fills again at once.
    m_out.resize(0);
}

void GedcomWriter::record(const QString& id, const QString& tag)
{
    const QString xref = this->xref(id);
    char* out = putText(room(xref.size() + tag.size() + 7), "0 @");
    out = putText(putLatin1(out, xref), "@ ");
    close(putText(putLatin1(out, tag), "\r\n"));
}

void GedcomWriter::pointer(int level, const QString& tag, const QString& id)
{
    const QString xref = id == QLatin1String("VOID") ? id : this->xref(id);
    char* out = putLevel(room(LevelBytes + tag.size() + xref.size() + 5), level);
    *out++ = ' ';
    out = putText(putLatin1(out, tag), " @");
    close(putText(putLatin1(out, xref), "@\r\n"));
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
        put(currentLevel, currentTag, QStringView(piece).sliced(pos, cut - pos));
        pos = cut;
        currentTag = TagText(Tag::Conc);
        currentLevel = concLevel;
    } while (pos < piece.size());
}

// Characters 7.0 bans from a file: controls but tab and line ends, C1 controls, lone surrogates,
// non-characters.
static bool banned70(QChar c, QChar next, QChar before)
{
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF)
        return true;
    if (c.isHighSurrogate()) return !next.isLowSurrogate();
    if (c.isLowSurrogate()) return !before.isHighSurrogate();
    return false;
}

void GedcomWriter::text70(int level, const QString& tag, const QString& value)
{
    // Most values need nothing done: written as they are.
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || c.isSurrogate() || u >= 0xFFFE;
    });
    if (plain && !value.startsWith(QLatin1Char('@'))) {
        put(level, tag, value);
        return;
    }
    QString clean = value;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        if (banned70(clean[i], i + 1 < clean.size() ? clean[i + 1] : QChar(), i > 0 ? value[i - 1] : QChar()))
            clean[i] = QChar(0xFFFD);
    }
    const QStringList pieces = clean.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        const QString escaped = piece.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + piece : piece;
        put(i == 0 ? level : level + 1, i == 0 ? QStringView(tag) : QStringView(TagText(Tag::Cont)), escaped);
    }
}

void GedcomWriter::text(int level, const QString& tag, const QString& value)
{
    if (m_version == GedcomVersion::V70) {
        text70(level, tag, value);
        return;
    }
    // Most values are one short line: written as they are, without looking for a place to split.
    const qsizetype digits = level >= 0 && level < 10 ? 1 : QByteArray::number(level).size();
    const qsizetype budget = MaxLineBytes - (digits + tag.size() + 2);
    if (value.size() * 3 <= budget && !value.contains(QLatin1Char('@')) &&
        !value.contains(QLatin1Char('\n'))) {
        put(level, tag, value);
        return;
    }
    // A calendar escape (@#DJULIAN@) is written as it is.
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The end of an escape is sought only where one begins, so that a long note is not searched
        // again from each of its characters.
        const qsizetype close = value[i] == u'@' && QStringView(value).sliced(i).startsWith(u"@#D")
                                    ? value.indexOf(QLatin1Char('@'), i + 1)
                                    : -1;
        if (close > i) {
            escaped += QStringView(value).sliced(i, close - i + 1);
            i = close;
        } else {
            escaped += value[i];
            if (value[i] == u'@') escaped += QLatin1Char('@');
        }
    }
    const QStringList pieces = escaped.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // A record's line whose text holds an @ is read by some as a longer id ("@N1@ NOTE @@"): its text
        // goes on the next line.
        if (i == 0 && level == 0 && tag.startsWith(QLatin1Char('@')) && pieces[i].contains(QLatin1Char('@'))) {
            put(level, tag, {});
            emitLong(level + 1, TagText(Tag::Conc), pieces[i], level + 1);
        } else if (i == 0) {
            emitLong(level, tag, pieces[i], level + 1);
        } else {
            emitLong(level + 1, TagText(Tag::Cont), pieces[i], level + 1);
        }
    }
}
