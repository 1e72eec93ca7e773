/*
 * Runs outside readers, Gramps and Perl's Gedcom module, over a GEDCOM file and turns what they
 * say into sorted lines that can be compared between two files. ReadWithGramps has Gramps import
 * the file into a temporary home and export it as compressed XML; parse makes a tree of that, and
 * Reading flattens the tree into lines without handles or ids. The complaints come from the import
 * report of the same run. When Gramps or gzip fails during a reading, an exception is thrown, so a
 * failure is not taken for an empty result.
 */
#include "grampsreading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// An XML element that owns its whole subtree by value. `text` holds only the element's own
// characters, not those of its children.
struct Element {
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    QString text;
    std::vector<Element> children;

    // Gives an empty string when the attribute is absent, so callers cannot tell absent from
    // empty.
    QString attribute(const QString& key) const
    {
        for (const auto& [k, v] : attributes) {
            if (k == key) return v;
        }
        return {};
    }
};

Element parse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // A stack of the elements not yet closed, over a nameless one that receives the root. For
    // <a><b/></a> it grows to three; b then moves into a, and a into the nameless element, leaving
    // a stack of one with one child.
    std::vector<Element> open(1);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Element e{reader.name().toString(), {}, {}, {}};
            for (const QXmlStreamAttribute& a : reader.attributes())
                e.attributes.emplace_back(a.name().toString(), a.value().toString());
            open.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            // Drops the whitespace between elements. Text is appended because the reader may
            // deliver it in several pieces.
            if (!reader.isWhitespace()) open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            // Taken off the stack before it is attached, because its parent becomes the back only
            // after the pop.
            Element done = std::move(open.back());
            open.pop_back();
            open.back().children.push_back(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    // Besides a reader error, this rejects input that leaves elements open or has no root, so
    // children[0] below exists.
    if (reader.hasError() || open.size() != 1 || open[0].children.size() != 1)
        throw std::runtime_error("Gramps wrote XML that cannot be read: " +
                                 reader.errorString().toStdString());
    return std::move(open[0].children[0]);
}

// Every object of the database by its handle; each described by what it holds, references replaced
// by what they point to.
class Reading
{
public:
    // Takes the database element, whose children are groups and whose grandchildren are the
    // objects. All handles are collected before anything is described, because a reference may
    // lead to an object in a later group.
    explicit Reading(const Element& database)
    {
        for (const Element& group : database.children) {
            for (const Element& object : group.children) {
                const QString handle = object.attribute(QStringLiteral("handle"));
                if (!handle.isEmpty()) m_objects.insert(handle, &object);
            }
        }
        QStringList lines;
        QMap<QString, int> counts;
        for (const Element* object : std::as_const(m_objects)) {
            // Counted before the owner check, so events, places and notes that nothing refers to
            // still show up in the totals.
            ++counts[object->name];
            const QString owner = ownerName(*object);
            if (owner.isEmpty()) continue;
            // Each part gets a line of its own with the owner in front, so a difference names both
            // the person, family or source and the detail.
            for (const Element& part : object->children)
                lines << owner + QStringLiteral(": ") + describe(part);
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            lines << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
        // QHash iterates in no fixed order, so without sorting, equal databases could give
        // different lists.
        lines.sort();
        m_lines = lines;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // People, families and sources are read whole; events, citations, places, notes, media and
    // repositories where they are referred to.
    QString ownerName(const Element& object) const
    {
        if (object.name == QLatin1String("person")) return QStringLiteral("person ") + personName(object);
        if (object.name == QLatin1String("family")) return QStringLiteral("family of ") + familyName(object);
        if (object.name == QLatin1String("source"))
            return QStringLiteral("source ") + textOf(object, QStringLiteral("stitle"));
        return {};
    }

    static QString textOf(const Element& e, const QString& child)
    {
        for (const Element& c : e.children) {
            if (c.name == child) return c.text;
        }
        return {};
    }

    // The first name given, as GEDCOM writes it: "Given /Surname/ Suffix".
    static QString personName(const Element& person)
    {
        for (const Element& name : person.children) {
            if (name.name != QLatin1String("name")) continue;
            QStringList surnames;
            for (const Element& c : name.children) {
                // Several surnames end up between one pair of slashes, each after its prefix;
                // trimming removes the space left by a missing prefix.
                if (c.name == QLatin1String("surname"))
                    surnames << (c.attribute(QStringLiteral("prefix")) + QLatin1Char(' ') + c.text).trimmed();
            }
            const QString surname = surnames.join(QLatin1Char(' ')).trimmed();
            // "Ann" with surname "Berg" and prefix "van" gives "Ann /van Berg/". simplified()
            // removes the spaces that an absent given name or suffix leaves behind.
            return QStringList({textOf(name, QStringLiteral("first")),
                                surname.isEmpty() ? QString() : QLatin1Char('/') + surname + QLatin1Char('/'),
                                textOf(name, QStringLiteral("suffix"))})
                .join(QLatin1Char(' '))
                .simplified();
        }
        return QStringLiteral("(no name)");
    }

    // Keeps two cases apart: "(none)" when the family has no such partner, "(missing)" when it
    // refers to a handle that is not in the database.
    QString partner(const Element& family, const QString& role) const
    {
        for (const Element& c : family.children) {
            if (c.name == role) {
                const Element* person = m_objects.value(c.attribute(QStringLiteral("hlink")));
                return person ? personName(*person) : QStringLiteral("(missing)");
            }
        }
        return QStringLiteral("(none)");
    }

    QString familyName(const Element& family) const
    {
        return partner(family, QStringLiteral("father")) + QStringLiteral(" and ") +
               partner(family, QStringLiteral("mother"));
    }

    // Writes an element as its name, attributes, quoted text and, in braces, its sorted contents,
    // calling itself for children and referenced objects. A birth reference may read: eventref
    // role=Primary {event {type "Birth"}}.
    QString describe(const Element& e) const
    {
        QStringList own;
        for (const auto& [key, value] : e.attributes) {
            // These attributes would make two imports of the same data differ. The link is not
            // lost, as its target is described below in its place.
            if (key == QLatin1String("handle") || key == QLatin1String("change") ||
                key == QLatin1String("id") || key == QLatin1String("hlink"))
                continue;
            own << key + QLatin1Char('=') + value;
        }
        if (!e.text.isEmpty()) own << QLatin1Char('"') + e.text + QLatin1Char('"');
        QStringList inner;
        if (const QString hlink = e.attribute(QStringLiteral("hlink")); !hlink.isEmpty()) {
            const Element* target = m_objects.value(hlink);
            if (!target)
                inner << QStringLiteral("(missing)");
            else if (target->name == QLatin1String("person"))
                inner << QStringLiteral("person ") + personName(*target);
            else if (target->name == QLatin1String("family"))
                inner << QStringLiteral("family of ") + familyName(*target);
            else
                inner << describeObject(*target);
        }
        for (const Element& c : e.children)
            inner << describe(c);
        // Sorting makes the order of children irrelevant to the comparison; attributes keep the
        // order in which they were read.
        inner.sort();
        QString text = e.name;
        if (!own.isEmpty()) text += QLatin1Char(' ') + own.join(QLatin1Char(' '));
        if (!inner.isEmpty())
            text += QStringLiteral(" {") + inner.join(QStringLiteral("; ")) + QLatin1Char('}');
        return text;
    }

    // A note's type says where Gramps found it (a NOTE record or a note in place) and its style how
    // Gramps shows it, not what it holds; the notes in which Gramps lists the lines it could not take name
    // those lines by their numbers and its own ids, which differ from file to file.
    QString describeObject(const Element& object) const
    {
        if (object.name != QLatin1String("note")) return describe(object);
        // Works on a copy, because the element in the tree is shared by every reference to the
        // note.
        Element note = object;
        std::erase_if(note.attributes, [](const auto& a) { return a.first == QLatin1String("type"); });
        std::erase_if(note.children, [](const Element& part) { return part.name == QLatin1String("style"); });
        for (Element& part : note.children) {
            if (part.name == QLatin1String("text") &&
                part.text.startsWith(QLatin1String("Records not imported"))) {
                static const QRegularExpression numbers(QStringLiteral("Gramps ID \\S+:|Line +\\d+:"));
                part.text.replace(numbers, QString());
            }
        }
        return describe(note);
    }

    // Points into the tree given to the constructor, which must live as long as these pointers are
    // used; lines() needs only m_lines.
    QHash<QString, const Element*> m_objects;
    QStringList m_lines;
};

// Decompresses to standard output, which QProcess buffers while waiting, so the file stays as it
// is and the whole text can be read after gzip ends.
QByteArray gunzip(const QString& path)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (!gzip.waitForFinished(GrampsWait) || gzip.exitCode() != 0)
        throw std::runtime_error("gzip cannot read " + path.toStdString());
    return gzip.readAllStandardOutput();
}

} // namespace

// Runs Gramps with `home` as its data folder, keeping the run apart from the user's own family
// trees. An overrun throws, but a failing exit status is returned for the caller to judge; a crash
// counts as -1.
GrampsRun RunGramps(const QString& home, const QStringList& arguments)
{
    const QString gramps = QStandardPaths::findExecutable(QStringLiteral("gramps"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GRAMPSHOME"), home);
    // The reports are matched by their English wording and decoded as UTF-8, so the locale must
    // not follow the machine's settings.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Given a display, Gramps's command line connects to it and then waits there, longer than any test
    // waits for it, before it does anything; without one it does its work at once.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    // Merged so that the report and any error message are found in one output, whichever stream
    // they were written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gramps, arguments);
    if (!process.waitForFinished(GrampsWait))
        throw std::runtime_error("gramps did not finish in " + std::to_string(GrampsWait / 1000) + " s");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

namespace
{

// What the import report finds wrong: "Line ignored as not understood      Line   101: 2 _HTITL Husband",
// one a line, the first after the report's heading.
QStringList complaintsOf(const QString& output)
{
    // The first complaint stands on the same line as the heading. Replacing the heading with a
    // newline puts that complaint at a line start, where the pattern below can match it.
    static const QRegularExpression heading(QStringLiteral("GEDCOM import report: \\d+ errors? detected *"));
    // The line number lies outside both captures, so the result reads "Line ignored as not
    // understood: 2 _HTITL Husband" and does not depend on the position in the file.
    static const QRegularExpression complaint(QStringLiteral("^(\\S[^\\n]*?) +Line +\\d+: ([^\\n]*)"),
                                              QRegularExpression::MultilineOption);
    QStringList complaints;
    for (const QRegularExpressionMatch& m : complaint.globalMatch(QString(output).replace(heading, QStringLiteral("\n"))))
        complaints << m.captured(1) + QStringLiteral(": ") + m.captured(2).trimmed();
    complaints.sort();
    return complaints;
}

} // namespace

GrampsReading ReadWithGramps(const QString& gedcomPath)
{
    // The folder is removed on return, so the XML must be unpacked and parsed before then.
    QTemporaryDir home;
    const QString xml = home.filePath(QStringLiteral("reading.gramps"));
    const GrampsRun run =
        RunGramps(home.path(), {QStringLiteral("-y"), QStringLiteral("-q"), QStringLiteral("-i"), gedcomPath,
                                QStringLiteral("-e"), xml});
    if (run.status != 0) throw std::runtime_error("gramps failed: " + run.output.toStdString());
    // The parsed tree is a temporary that lives until the end of this full expression, long enough
    // for Reading to follow its pointers.
    return {Reading(parse(gunzip(xml))).lines(), complaintsOf(run.output)};
}

// Imports and runs the check tool without exporting a database, for callers that need only the
// complaints.
QStringList GrampsComplaints(const QString& gedcomPath)
{
    QTemporaryDir home;
    const GrampsRun run = RunGramps(home.path(), {QStringLiteral("-y"), QStringLiteral("-C"), QStringLiteral("check"),
                                                  QStringLiteral("-i"), gedcomPath});
    // The heading must be present even when the exit status is 0; otherwise a run that imported
    // nothing would look like one without complaints.
    if (run.status != 0 || !run.output.contains(QStringLiteral("GEDCOM import report")))
        throw std::runtime_error("gramps failed: " + run.output.toStdString());
    return complaintsOf(run.output);
}

// Creates an empty file under `folder` for each relative path named on a FILE line, so that Gramps
// finds something where the GEDCOM file points.
void StandInMedia(const QString& folder, const QByteArray& gedcom)
{
    for (const QByteArray& line : gedcom.split('\n')) {
        // Everything after the second space is the path, so "1 FILE photos/a b.jpg" gives
        // "photos/a b.jpg" with its inner space; trimming also drops the CR of a CRLF ending.
        const QString media = QString::fromUtf8(line).trimmed().section(QLatin1Char(' '), 2);
        if (!line.contains(" FILE ") || media.startsWith(QLatin1Char('/')) || media.contains(QLatin1String("..")))
            continue;
        // Opening a file for writing does not create its parent folders, so they are made first.
        QDir(folder).mkpath(QFileInfo(QDir(folder).filePath(media)).path());
        QFile(QDir(folder).filePath(media)).open(QIODevice::WriteOnly);
    }
}

// The second reader: the GEDCOM 5.5.1 grammar of libgedcom-perl, which lists each line it does not allow.
QStringList GrammarComplaints(const QString& path)
{
    // The path is passed as an argument and read from $ARGV[0], so its characters are not taken as
    // Perl code.
    QProcess perl;
    perl.start(QStringLiteral("perl"),
               {QStringLiteral("-MGedcom"), QStringLiteral("-e"),
                QStringLiteral("Gedcom->new(gedcom_file => $ARGV[0], grammar_version => '5.5.1', read_only => 1)"
                               "->validate"),
                path});
    if (!perl.waitForFinished(GrampsWait)) throw std::runtime_error("perl did not finish");
    QStringList complaints;
    // "FILE:LINE: what", without the file and the line's number, which differ between the two files.
    static const QRegularExpression place(QStringLiteral("^[^:]*:\\d+: "));
    // Both streams are collected, so a message counts whichever one it was written to. A line
    // without the file and number prefix is kept whole.
    for (const QString& line : QString::fromUtf8(perl.readAllStandardError() + perl.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        complaints << QString(line).remove(place);
    complaints.sort();
    return complaints;
}

// The script "1" does nothing, so the exit code shows only whether the module loads. If perl
// itself cannot be started, the wait returns false and the grammar counts as missing too.
bool GrammarMissing()
{
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-MGedcom"), QStringLiteral("-e"), QStringLiteral("1")});
    return !perl.waitForFinished(GrampsWait) || perl.exitCode() != 0;
}
