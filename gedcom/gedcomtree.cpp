/*
 * Turns the bytes of a GEDCOM file into a flat list of lines that can be walked as a tree. The
 * bytes are decoded to text first; then each line that isn't blank is checked for control
 * characters, split into its parts, tested against the levels before it and either stored or
 * folded into its parent's value. Level-0 ids are indexed on the way. A second pass fills in where
 * each subtree ends, which the child lookups depend on. Faults that can be read past are collected
 * by kind; the others throw with their line number.
 */
#include "gedcomtree.h"

#include "gedcomerror.h"
#include "gedcomtext.h"

namespace
{

// Letters and digits of any script pass, not just ASCII ones.
bool isTagChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The tags that make up most of a file share one copy each instead of one per line.
QString tagText(QStringView tag)
{
    // Returning an entry shares its string data, so a repeated tag costs no allocation.
    static const QStringList common = {
        QStringLiteral("INDI"), QStringLiteral("FAM"),  QStringLiteral("NAME"), QStringLiteral("SEX"),
        QStringLiteral("BIRT"), QStringLiteral("DEAT"), QStringLiteral("DATE"), QStringLiteral("PLAC"),
        QStringLiteral("NOTE"), QStringLiteral("FAMC"), QStringLiteral("FAMS"), QStringLiteral("HUSB"),
        QStringLiteral("WIFE"), QStringLiteral("CHIL"), QStringLiteral("MARR"), QStringLiteral("EVEN"),
        QStringLiteral("TYPE"), QStringLiteral("CONT"), QStringLiteral("CONC"), QStringLiteral("GIVN"),
        QStringLiteral("SURN"), QStringLiteral("SOUR")};
    for (const QString& known : common) {
        if (tag.compare(known, Qt::CaseInsensitive) == 0) return known;
    }
    // Both ways out give upper case, so the exact tag comparisons in parse() and child() also
    // match a file written in lower case.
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
    // The digits are counted before conversion, so toInt() cannot overflow; a padded 001 is
    // refused too.
    if (i - levelStart > 2)
        throw GedcomError(lineNo, QStringLiteral("level %1 is too deep: levels go from 0 to 99")
                                      .arg(text.mid(levelStart, std::min<qsizetype>(i - levelStart, 12))));
    line.level = text.mid(levelStart, i - levelStart).toInt();
    if (i >= n || text[i] != QLatin1Char(' '))
        throw GedcomError(lineNo, QStringLiteral("the level must be followed by a blank and a tag"));
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    // For "0 @I1@ INDI" the closing sign is found at 5, the id becomes I1 and reading resumes at
    // the blank before INDI.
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
    // Further blanks belong to the value: "2 CONC  and" gives " and", which keeps the words apart
    // when it is joined to its parent.
    if (i < n) ++i; // the one blank that separates tag and value
    const QStringView value = text.mid(i);
    // "@F1@" is a pointer and is held as F1. A value starting with "@#" is a calendar or other
    // escape and stays text, as does one with another @ inside.
    if (value.size() > 2 && value.front() == QLatin1Char('@') && value.back() == QLatin1Char('@') &&
        !value.mid(1, value.size() - 2).contains(QLatin1Char('@')) && value[1] != QLatin1Char('#')) {
        line.pointer = true;
        line.value = value.mid(1, value.size() - 2).toString();
    } else {
        line.value = value.toString();
        // A literal @ is written doubled in GEDCOM, so a@@b is read as a@b.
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

QString GedcomTree::ownId(const GedcomLine& line, int firstLine)
{
    QString id = QStringLiteral("%1-%2").arg(line.xref).arg(line.line);
    for (int n = 2; record(id) >= 0; ++n)
        id = QStringLiteral("%1-%2-%3").arg(line.xref).arg(line.line).arg(n);
    m_faults[QString::fromLatin1(Fault::DuplicateId)].push_back(
        {line.line, QStringLiteral("@%1@ is already the id of line %2; this %3 record is kept as @%4@")
                        .arg(line.xref)
                        .arg(firstLine)
                        .arg(line.tag, id)});
    return id;
}

// Stepping from end to end passes over deeper lines, so this works only once parse() has set the
// ends.
int GedcomTree::child(int index, const QString& tag) const
{
    for (int j = index + 1; j < m_lines[index].end; j = m_lines[j].end) {
        if (m_lines[j].tag == tag) return j;
    }
    return -1;
}

GedcomTree GedcomTree::parse(const QByteArray& bytes)
{
    GedcomTree tree;
    DecodedGedcom decoded = DecodeGedcom(bytes);
    tree.m_charset = decoded.charset;
    tree.m_unknownCharset = decoded.unknownCharset;
    tree.m_charLine = decoded.charLine;
    for (const int bad : decoded.badLines)
        tree.m_faults[QString::fromLatin1(Fault::BadBytes)].push_back(
            {bad, QStringLiteral("a byte that is no character in %1").arg(decoded.charset)});
    const QString& text = decoded.text;

    // A guess of 16 characters a line; the vector still grows if lines are shorter.
    tree.m_lines.reserve(static_cast<size_t>(text.size() / 16));
    std::vector<int> open; // index of the last line at each level
    int lineNo = 0;
    bool trailer = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Reading stops at the trailer, so whatever follows it is neither checked nor counted.
    while (start < n && !trailer) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        // Blank lines are counted before they are skipped, so that reported numbers match the
        // file.
        ++lineNo;
        const QStringView raw = QStringView(text).mid(start, end - start);
        start = end +
                (end + 1 < n && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n') ? 2 : 1);
        if (raw.trimmed().isEmpty()) continue;
        checkCharacters(raw, lineNo);
        GedcomLine line = parseLine(raw, lineNo);
        if (tree.m_lines.empty() && (line.level != 0 || line.tag != QLatin1String("HEAD")))
            throw GedcomError(lineNo,
                              QStringLiteral("this is not a GEDCOM file: it does not begin with 0 HEAD"));
        // With levels 0 and 1 open the size is 2: level 2 may follow, level 3 may not. The HEAD
        // check above guarantees that open is not empty here.
        if (line.level > static_cast<int>(open.size()))
            throw GedcomError(lineNo, QStringLiteral("level %1 cannot follow level %2 of line %3: a level "
                                                     "rises by one at most")
                                          .arg(line.level)
                                          .arg(open.size() - 1)
                                          .arg(tree.m_lines[open.back()].line));
        // After "1 NOTE ab", "2 CONC cd" gives "abcd" and CONT puts a newline between. These lines
        // enter neither m_lines nor open, so a run of them reaches the same parent.
        if (line.tag == QLatin1String("CONT") || line.tag == QLatin1String("CONC")) {
            if (line.level == 0)
                throw GedcomError(lineNo, QStringLiteral("%1 cannot stand at level 0").arg(line.tag));
            GedcomLine& parent = tree.m_lines[open[line.level - 1]];
            if (line.tag == QLatin1String("CONT")) parent.value += QLatin1Char('\n');
            // parseLine() stripped the signs from what looked like a pointer; here it is only
            // text, so they go back.
            parent.value += line.pointer ? QLatin1Char('@') + line.value + QLatin1Char('@') : line.value;
            continue;
        }
        // Forgets this level and deeper ones: {0, 5, 6} becomes {0, 9} for a level-1 line stored
        // at index 9.
        open.resize(line.level);
        open.push_back(static_cast<int>(tree.m_lines.size()));
        if (line.level == 0) {
            if (!line.xref.isEmpty()) {
                // Must precede the insert, which would otherwise replace the first record's index.
                if (const int other = tree.record(line.xref); other >= 0)
                    line.xref = tree.ownId(line, tree.m_lines[other].line);
                tree.m_records.insert(line.xref, static_cast<int>(tree.m_lines.size()));
            }
            trailer = line.tag == QLatin1String("TRLR");
        }
        tree.m_lines.push_back(std::move(line));
    }
    tree.m_lineCount = lineNo;
    if (!trailer)
        throw GedcomError(
            std::max(lineNo, 1),
            tree.m_lines.empty()
                ? QStringLiteral("the file is empty")
                : QStringLiteral("the file ends without its trailer 0 TRLR: it may be cut short"));

    // Each line's subtree ends at the next line of the same or a lower level.
    std::vector<int> stack;
    const int count = static_cast<int>(tree.m_lines.size());
    for (int i = 0; i < count; ++i) {
        // For levels 0 1 2 1 0, index 3 closes 2 and 1 with end 3, then index 4 closes 3 and 0
        // with end 4.
        while (!stack.empty() && tree.m_lines[stack.back()].level >= tree.m_lines[i].level) {
            tree.m_lines[stack.back()].end = i;
            stack.pop_back();
        }
        stack.push_back(i);
    }
    for (const int i : stack)
        tree.m_lines[i].end = count;
    return tree;
}
