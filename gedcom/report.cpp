/*
 * Collects what an import or export could not carry as it stood and turns it into text for the
 * user. Each item list counts everything it is given, keeps the first ten and hands the others
 * straight on to one file that the lists of a report share. writeRestTo() has to come before the
 * items, since it does not bring back those already counted past the tenth. The file's finish()
 * belongs before the text is made, because the text names the file's error and a failed flush
 * shows only then.
 */
#include "report.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace
{

QString itemLine(const ReportItem& item)
{
    return item.line > 0 ? QStringLiteral("line %1: %2").arg(item.line).arg(item.text) : item.text;
}

// What a list holds, each item on a line of its own, and where the rest went.
void items(QStringList& out, const QString& indent, const ReportItems& list, const ReportFile* rest)
{
    for (const ReportItem& item : list)
        out << indent + itemLine(item);
    // size() counts every item and held() at most ten, so 25 items end in "... and 15 more".
    if (list.size() == list.held()) return;
    const QString more = indent + QStringLiteral("... and %1 more").arg(list.size() - list.held());
    if (!rest)
        out << more;
    else if (rest->error().isEmpty())
        out << more + QStringLiteral(", listed in %1").arg(rest->path());
    else
        out << more + QStringLiteral(", which could not all be written to %1 (%2)").arg(rest->path(), rest->error());
}

void section(QStringList& out, const QString& title, const ReportItems& list, const ReportFile* rest)
{
    if (list.empty()) return;
    out << QStringLiteral("%1 (%2):").arg(title, QString::number(list.size()));
    items(out, QStringLiteral("  "), list, rest);
}

// Given ten lines, it lists the first eight and ends in " and 2 more"; the singular "line" depends
// on the full count, not on those shown.
QString lineList(const ReportLines& lines)
{
    QStringList shown;
    for (const int line : lines.first())
        shown << QString::number(line);
    QString text = (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) +
                   shown.join(QStringLiteral(", "));
    if (lines.size() > lines.first().size())
        text += QStringLiteral(" and %1 more").arg(lines.size() - lines.first().size());
    return text;
}

QStringList headline(const char* format, const Report& r, const QString& from, const QString& into)
{
    // All four values go in with one call to arg(), so a "%1" within a path stays as it is instead
    // of being filled by a later value.
    return {QString::fromLatin1(format).arg(CountOf(r.individuals, "individual", "individuals"),
                                            CountOf(r.families, "family", "families"), from, into)};
}

} // namespace

// Zero takes the plural, as in "0 families".
QString CountOf(long long n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

ReportFile::ReportFile(QString path) : m_path(std::move(path)) {}

// Defined here because the header only declares QFile, and unique_ptr needs the whole type to
// delete it.
ReportFile::~ReportFile() = default;

void ReportFile::write(const QString& kind, const ReportItem& item)
{
    // Set before anything can fail, so it tells that an item was given, not that it reached the
    // file.
    m_used = true;
    // The first error is final: later items are dropped without another try, and the reason
    // reported stays the first one.
    if (!m_error.isEmpty()) return;
    if (!m_file) {
        m_file = std::make_unique<QFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            m_error = m_file->errorString();
            return;
        }
    }
    if (m_file->write((kind + QStringLiteral(": ") + itemLine(item) + QLatin1Char('\n')).toUtf8()) < 0)
        m_error = m_file->errorString();
}

bool ReportFile::finish()
{
    // QFile buffers what it is given, so a full disk may show only at this flush. An error from an
    // earlier write is kept rather than replaced.
    if (m_file && m_error.isEmpty() && (!m_file->flush() || m_file->error() != QFileDevice::NoError))
        m_error = m_file->errorString();
    // Closed but not let go, so remove() still works after finish(). Nothing may be written after
    // this, as write() opens a file only when m_file is null.
    if (m_file) m_file->close();
    return m_error.isEmpty();
}

void ReportFile::remove()
{
    // Without an item no file was made here, so one that already stood at the path is left alone.
    if (!m_file) return;
    m_file->close();
    m_file->remove();
    m_file.reset();
}

void ReportItems::push_back(ReportItem item)
{
    ++m_count;
    // The eleventh item is the first to go to the file, and it is not held in memory as well.
    if (m_first.size() < Shown)
        m_first.push_back(std::move(item));
    else if (m_file)
        m_file->write(m_kind, item);
}

void ReportItems::sortByLine()
{
    // Only the items held are sorted; those in the file stay in the order they came. Items of the
    // same line keep their order too.
    std::stable_sort(m_first.begin(), m_first.end(),
                     [](const ReportItem& a, const ReportItem& b) { return a.line < b.line; });
}

void Report::writeRestTo(std::shared_ptr<ReportFile> file)
{
    m_rest = std::move(file);
    for (ReportItems* list : {&renamed, &inexact, &overLimit, &notCarried})
        list->m_file = m_rest;
    // Covers the kinds of fault met so far; fault() gives the file to those that come later.
    for (ReportItems& list : readPast)
        list.m_file = m_rest;
}

ReportItems& Report::fault(const char* kind)
{
    const QString name = QString::fromLatin1(kind);
    auto it = readPast.find(name);
    if (it == readPast.end()) {
        // The kind is both the key in the map and the label before each of its items in the file.
        it = readPast.insert(name, ReportItems(name));
        it->m_file = m_rest;
    }
    return *it;
}

QString Report::importText(const QString& from, const QString& into) const
{
    const ReportFile* rest = m_rest.get();
    QStringList out = headline("Imported %1 and %2 from %3 into %4.", *this, from, into);
    // A header version "7.0.14" is reported as read as 7.0, and "5.5" as read as 5.5.1; the
    // version named is shown beside it.
    out << (version.isEmpty() ? QStringLiteral("Read as GEDCOM 5.5.1: the header names no version.")
                              : QStringLiteral("Read as GEDCOM %1: the header names version %2.")
                                    .arg(version.startsWith(QLatin1String("7.")) ? QStringLiteral("7.0")
                                                                                 : QStringLiteral("5.5.1"),
                                         version));
    section(out, QStringLiteral("Renamed, since a family file tells individuals apart by name"), renamed, rest);
    section(out, QStringLiteral("Inexact dates, kept as written in the remark"), inexact, rest);
    section(out, QStringLiteral("Relatives beyond the limits, kept in the remark"), overLimit, rest);
    section(out, QStringLiteral("Not carried"), notCarried, rest);
    if (!readPast.isEmpty()) {
        size_t count = 0;
        for (const ReportItems& list : readPast)
            count += list.size();
        out << QStringLiteral("Faults in the file, read past (%1):").arg(count);
        // QMap runs in key order, so the kinds appear sorted by their text, not by where they
        // first occurred.
        for (auto it = readPast.cbegin(); it != readPast.cend(); ++it) {
            out << QStringLiteral("  %1 (%2):").arg(it.key(), QString::number(it.value().size()));
            items(out, QStringLiteral("    "), it.value(), rest);
        }
    }
    if (!skipped.isEmpty()) {
        long long count = 0;
        for (const ReportLines& lines : skipped)
            count += static_cast<long long>(lines.size());
        out << QStringLiteral("Data the columns have no place for, kept beside them for the export (%1):")
                   .arg(count);
        for (auto it = skipped.cbegin(); it != skipped.cend(); ++it)
            out << QStringLiteral("  %1: %2 (%3)").arg(it.key(), QString::number(it.value().size()), lineList(it.value()));
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString Report::exportText(const QString& from, const QString& into) const
{
    QStringList out = headline("Exported %1 and %2 from %3 to %4.", *this, from, into);
    // Unset for an export that hides no one; the counts of the living and of the kept records left
    // out are then not mentioned.
    if (privacy) {
        const QString how = *privacy == LivingPrivacy::Surname ? QStringLiteral("were written as \"Living\" with the surname only")
                            : *privacy == LivingPrivacy::Name  ? QStringLiteral("were written with the name only")
                                                               : QStringLiteral("were left out");
        out << QStringLiteral("%1 individuals who may be alive %2, and so were the names no record bears; "
                              "nothing else of them was written. No family carries what an import kept of it.")
                   .arg(living)
                   .arg(how);
        if (keptLeftOut > 0)
            out << QStringLiteral("%1 kept notes, sources, media or other records were left out, since someone "
                                  "who may be alive or a family points at them, or no one written in full does.")
                       .arg(keptLeftOut);
    }
    if (relativesOnly > 0)
        out << (relativesOnly == 1
                    ? QStringLiteral("1 of the individuals has no record and is known only by name as a relative.")
                    : QStringLiteral(
                          "%1 of the individuals have no record and are known only by name as a relative.")
                          .arg(relativesOnly));
    section(out, QStringLiteral("Not carried as stored"), notCarried, m_rest.get());
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
