#include "exporter.h"
#include "familyfile.h"
#include "familyinmemory.h"
#include "gedcom7date.h"
#include "gedcomfixture.h"
#include "grampsreading.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace
{

const QString Seven = QStringLiteral(QUENDRY_GEDCOM7_DIR);
const ExportOptions As70{GedcomVersion::V70};
const QDate Today(2027, 1, 2);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray export70(const QByteArray& gedcom)
{
    return ExportGedcom(ImportGedcom(gedcom), Today, As70).gedcom;
}

// Every real file of the fixtures and every case of the 5.5.1 and 7.0 samples.
std::vector<std::string> everyFile()
{
    std::vector<std::string> files;
    for (const QString& folder : {QStringLiteral(QUENDRY_GEDCOM_SAMPLES), Seven + QStringLiteral("/samples/5"),
                                  Seven + QStringLiteral("/samples/7")}) {
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ged")}, QDir::Files, QDir::Name))
            files.push_back((folder + QLatin1Char('/') + name).toStdString());
    }
    return files;
}

bool isSeven(const std::string& file)
{
    return file.find("/samples/7/") != std::string::npos || file.find("/data/seven") != std::string::npos;
}

std::vector<std::string> sevenFiles()
{
    std::vector<std::string> files;
    for (const std::string& f : everyFile()) {
        if (isSeven(f)) files.push_back(f);
    }
    return files;
}

std::vector<std::string> fiveFiles()
{
    std::vector<std::string> files;
    for (const std::string& f : everyFile()) {
        if (!isSeven(f)) files.push_back(f);
    }
    return files;
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    const QString path = QString::fromStdString(info.param);
    const QString folder = path.section(QLatin1Char('/'), -2, -2);
    QString name = (folder == QLatin1String("data") ? QString() : QStringLiteral("v") + folder + QLatin1Char('_')) +
                   path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    for (QChar& c : name) {
        if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    }
    return name.toStdString();
}

class Export70Test : public testing::TestWithParam<std::string>
{
};

TEST_P(Export70Test, PassesTheValidator)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("export.ged"), export70(readFile(QString::fromStdString(GetParam()))));
    EXPECT_EQ(ValidatorFaults(path), QString()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Gedcom7, Export70Test, testing::ValuesIn(everyFile()), testName);

// Events, which say that something happened also without a value or a line below (7.0 writes them Y).
bool isEvent(const QString& tag)
{
    static const QStringList events = {
        QStringLiteral("BIRT"), QStringLiteral("CHR"),  QStringLiteral("DEAT"), QStringLiteral("BURI"), QStringLiteral("CREM"),
        QStringLiteral("ADOP"), QStringLiteral("BAPM"), QStringLiteral("BARM"), QStringLiteral("BASM"), QStringLiteral("BLES"),
        QStringLiteral("CHRA"), QStringLiteral("CONF"), QStringLiteral("FCOM"), QStringLiteral("ORDN"), QStringLiteral("NATU"),
        QStringLiteral("EMIG"), QStringLiteral("IMMI"), QStringLiteral("CENS"), QStringLiteral("PROB"), QStringLiteral("WILL"),
        QStringLiteral("GRAD"), QStringLiteral("RETI"), QStringLiteral("ANUL"), QStringLiteral("DIV"),  QStringLiteral("DIVF"),
        QStringLiteral("ENGA"), QStringLiteral("MARB"), QStringLiteral("MARC"), QStringLiteral("MARR"), QStringLiteral("MARL"),
        QStringLiteral("MARS")};
    return events.contains(tag);
}

// A file's records as text that does not depend on what the two versions cannot tell apart: the order
// of distinct tags (each line's lines below it are sorted by tag, keeping the order of lines of one tag),
// the case of a date's words, backslashes or slashes in a file's path, a line that says nothing (no value and no line below: 7.0 has none) or
// points to no record; the header without what every writer gives it of its own; the records sorted.
// The dates on the lines given are taken as a 7.0 export writes a date of no 7.0 form: its text as its
// phrase (unless it has one), no value.
QStringList structures(const QByteArray& gedcom, const QSet<int>& asPhrases = {})
{
    QSet<QString> ids;
    {
        QBuffer buffer;
        buffer.setData(gedcom);
        buffer.open(QIODevice::ReadOnly);
        GedcomReader reader(buffer);
        while (const GedcomRecord* r = reader.next())
            ids.insert(r->at(0).xref);
    }
    QBuffer buffer;
    buffer.setData(gedcom);
    buffer.open(QIODevice::ReadOnly);
    GedcomReader reader(buffer);
    QStringList records;
    std::function<QString(const GedcomRecord&, int, int)> text = [&](const GedcomRecord& r, int i, int depth) {
        const GedcomLine& l = r.at(i);
        std::multimap<QString, QString> below;
        for (const int c : r.children(i)) {
            const QString& tag = r.at(c).tag;
            if (i == 0 && IsTag(r.at(0).tag, "HEAD") &&
                (tag == QLatin1String("SOUR") || tag == QLatin1String("DATE") || tag == QLatin1String("GEDC") ||
                 tag == QLatin1String("SUBM") || tag == QLatin1String("CHAR") || tag == QLatin1String("SCHMA")))
                continue;
            if (const QString lines = text(r, c, depth + 1); !lines.isEmpty()) below.emplace(tag, lines);
        }
        if (l.pointer && !ids.contains(l.value)) return QString();
        QString value = l.pointer ? QStringLiteral("@%1@").arg(l.value) : l.value;
        if (IsTag(l.tag, "DATE") && asPhrases.contains(l.line)) {
            if (r.child(i, QStringLiteral("PHRASE")) < 0)
                below.emplace(QStringLiteral("PHRASE"), QString((depth + 1) * 2, QLatin1Char(' ')) + QStringLiteral("PHRASE ") + value + QLatin1Char('\n'));
            value.clear();
        }
        const bool leaf = below.empty();
        if (IsTag(l.tag, "DATE")) value = value.toUpper();
        if (IsTag(l.tag, "FILE")) value.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (isEvent(l.tag) && value == QLatin1String("Y")) value.clear();
        if (depth > 0 && leaf && value.isEmpty() && !isEvent(l.tag)) return QString();
        QString out = QString(depth * 2, QLatin1Char(' ')) + (l.xref.isEmpty() ? QString() : QLatin1Char('@') + l.xref + QStringLiteral("@ ")) +
                      l.tag + (value.isEmpty() ? QString() : QLatin1Char(' ') + value) + QLatin1Char('\n');
        for (const auto& [tag, lines] : below)
            out += lines;
        return out;
    };
    while (const GedcomRecord* r = reader.next()) {
        // The submitter an export names when the family has none of its own.
        if (IsTag(r->at(0).tag, "SUBM") && r->lines().size() == 2 && r->at(1).value == QLatin1String("Quendry"))
            continue;
        records << text(*r, 0, 0);
    }
    records.sort();
    return records;
}

std::string difference(const QStringList& expected, const QStringList& got)
{
    QStringList missing, extra;
    for (const QString& r : expected) {
        if (!got.contains(r)) missing << r;
    }
    for (const QString& r : got) {
        if (!expected.contains(r)) extra << r;
    }
    return ("expected, not found:\n" + missing.join(QString()) + "found, not expected:\n" + extra.join(QString()))
        .toStdString();
}

// A 5.5.1 file through 7.0 and back gives what its direct 5.5.1 export gives.
class Through70Test : public testing::TestWithParam<std::string>
{
};

TEST_P(Through70Test, ComesBackAsTheDirectExport)
{
    const QByteArray original = readFile(QString::fromStdString(GetParam()));
    const QByteArray direct = ExportGedcom(ImportGedcom(original), Today).gedcom;
    const QByteArray through = ExportGedcom(ImportGedcom(export70(original)), Today).gedcom;
    const QStringList expected = structures(direct), got = structures(through);
    EXPECT_EQ(expected, got) << difference(expected, got);
}

INSTANTIATE_TEST_SUITE_P(Gedcom7, Through70Test, testing::ValuesIn(fiveFiles()), testName);

class From70Test : public testing::TestWithParam<std::string>
{
};

class Same70Test : public testing::TestWithParam<std::string>
{
};

// The lines of dates whose day the validator finds past the month's end (31 NOV), which a 7.0 export
// cannot write as dates.
QSet<int> impossibleDays(const QString& path)
{
    QSet<int> lines;
    static const QRegularExpression fault(QStringLiteral("^[^\\n]*:(\\d+): error: \\[date-day\\]"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : fault.globalMatch(ValidatorFaults(path)))
        lines.insert(m.captured(1).toInt());
    return lines;
}

// 7.0 in, 7.0 out: the same structures, but for dates of impossible days, which come back as phrases.
TEST_P(Same70Test, ExportsAsItCame)
{
    const QByteArray original = readFile(QString::fromStdString(GetParam()));
    const QStringList expected = structures(original, impossibleDays(QString::fromStdString(GetParam()))),
                      got = structures(export70(original));
    EXPECT_EQ(expected, got) << difference(expected, got);
}

// Lines of the 5.5.1 exports of samples that Gramps refuses although 5.5.1 allows them, and which
// nothing else would say as well, by sample.
const std::map<QString, QStringList>& grampsRefuses()
{
    static const std::map<QString, QStringList> lines = {
        // Gramps reads what an individual's structure of a tag of its own holds as an event's lines.
        {QStringLiteral("enum-ext"),
         {QStringLiteral("Line ignored as not understood: 2 NAME /Family/ Personal"),
          QStringLiteral("Skipped subordinate line: 3 TYPE Official")}},
        // Files named by absolute paths, which no test can make.
        {QStringLiteral("filename-1"),
         {QStringLiteral("Could not import //windows/server: 1 FILE //windows/server"),
          QStringLiteral("Could not import /unix/absolute: 1 FILE /unix/absolute"),
          QStringLiteral("Could not import c:/windows/absolute: 1 FILE c:/windows/absolute")}},
        // A submitter's languages.
        {QStringLiteral("lang-all"),
         {QStringLiteral("Line ignored as not understood: 1 LANG English"),
          QStringLiteral("Line ignored as not understood: 1 LANG Japanese"),
          QStringLiteral("Line ignored as not understood: 1 LANG Spanish")}},
        // A note record's source citation.
        {QStringLiteral("notes-1"), {QStringLiteral("Tag recognized but not supported: 1 SOUR @2@")}},
        {QStringLiteral("sevenmedia"),
         {QStringLiteral("Could not import //archive/scans/ferry book.jpg: 1 FILE //archive/scans/ferry book.jpg"),
          QStringLiteral("Line ignored as not understood: 1 LANG Swedish")}},
        // The events a source record says it records.
        {QStringLiteral("sour-1"),
         {QStringLiteral("Skipped subordinate line: 2 EVEN BIRT, CHR"),
          QStringLiteral("Skipped subordinate line: 3 DATE 1950-00-00 - 1980-00-00"),
          QStringLiteral("Tag recognized but not supported: 1 DATA")}},
    };
    return lines;
}

// 7.0 in, 5.5.1 out: the grammar finds nothing wrong, and Gramps nothing but what it refuses of 5.5.1.
TEST_P(From70Test, Exports551ThatBothReadersTake)
{
    QTemporaryDir dir;
    const QByteArray gedcom = ExportGedcom(ImportGedcom(readFile(QString::fromStdString(GetParam()))), Today).gedcom;
    const QString path = writeFile(dir, QStringLiteral("export.ged"), gedcom);
    if (!GrammarMissing()) {
        EXPECT_EQ(GrammarComplaints(path), QStringList());
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gramps")).isEmpty()) return;
    StandInMedia(dir.path(), gedcom);
    const auto refused = grampsRefuses().find(QString::fromStdString(GetParam()).section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0));
    const QStringList expected = refused == grampsRefuses().end() ? QStringList() : refused->second;
    EXPECT_EQ(GrampsComplaints(path).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Gedcom7, Same70Test, testing::ValuesIn(sevenFiles()), testName);
INSTANTIATE_TEST_SUITE_P(Gedcom7, From70Test, testing::ValuesIn(sevenFiles()), testName);

struct Conversion {
    const char* given;
    const char* value;
    const char* phrase;
};

void PrintTo(const Conversion& c, std::ostream* os)
{
    *os << c.given;
}

class DateConversionTest : public testing::TestWithParam<Conversion>
{
};

// Each 5.5.1 date in 7.0 form, and back as it was.
TEST_P(DateConversionTest, ConvertsBothWays)
{
    const Conversion& c = GetParam();
    const Phrased date = Date70(QString::fromUtf8(c.given));
    EXPECT_EQ(date, (Phrased{QString::fromUtf8(c.value), QString::fromUtf8(c.phrase)}));
    EXPECT_TRUE(IsDate70(date.value));
    EXPECT_EQ(Date551(date), QString::fromUtf8(c.given));
}

INSTANTIATE_TEST_SUITE_P(
    Gedcom7, DateConversionTest,
    testing::Values(Conversion{"7 MAR 1950", "7 MAR 1950", ""}, Conversion{"BET 1900 AND 1910", "BET 1900 AND 1910", ""},
                    Conversion{"@#DJULIAN@ 1 JAN 1700", "JULIAN 1 JAN 1700", ""},
                    Conversion{"FROM @#DHEBREW@ 1 TSH 5700 TO @#DFRENCH R@ 1 VEND 11", "FROM HEBREW 1 TSH 5700 TO FRENCH_R 1 VEND 11", ""},
                    Conversion{"44 B.C.", "44 BCE", ""}, Conversion{"11 FEB 1699/00", "11 FEB 1700", "11 FEB 1699/00"},
                    Conversion{"INT 1900 (about then)", "1900", "about then"}, Conversion{"(in the great frost)", "", "in the great frost"},
                    Conversion{"7 March 1950", "7 MAR 1950", "7 March 1950"}, Conversion{"31 NOV 1900", "", "31 NOV 1900"},
                    Conversion{"@#DROMAN@ 12", "", "@#DROMAN@ 12"}));

class AgeConversionTest : public testing::TestWithParam<Conversion>
{
};

TEST_P(AgeConversionTest, ConvertsBothWays)
{
    const Conversion& c = GetParam();
    const Phrased age = Age70(QString::fromUtf8(c.given));
    EXPECT_EQ(age, (Phrased{QString::fromUtf8(c.value), QString::fromUtf8(c.phrase)}));
    EXPECT_TRUE(IsAge70(age.value));
    EXPECT_EQ(Age551(age), QString::fromUtf8(c.given));
}

INSTANTIATE_TEST_SUITE_P(Gedcom7, AgeConversionTest,
                         testing::Values(Conversion{"> 30y 2m", "> 30y 2m", ""}, Conversion{"0", "0y", "0"},
                                         Conversion{"11m99y", "99y 11m", "11m99y"}, Conversion{"CHILD", "< 8y", "CHILD"},
                                         Conversion{"STILLBORN", "0y", "STILLBORN"}, Conversion{"about forty", "", "about forty"}));

QByteArray seven(const QString& records)
{
    return ("0 HEAD\n1 GEDC\n2 VERS 7.0.14\n" + records + "\n0 TRLR\n").toUtf8();
}

// What 7.0 says in its own way reaches the columns and the report; its text rules are 7.0's.
TEST(Import70Test, ReadsSevenByItsOwnRules)
{
    const ImportResult result = ImportGedcom(seven(QStringLiteral(
        "0 @N1@ SNOTE Shared @@ once\n"
        "0 @I1@ INDI\n1 NAME Ann /Berg/\n1 SEX X\n1 BIRT\n2 DATE GREGORIAN 7 MAR 1950\n1 SNOTE @N1@\n"
        "1 NOTE @@home a@@b\n2 CONC c\n1 FAMS @F1@\n"
        "0 @F1@ FAM\n1 WIFE @I1@\n1 HUSB @VOID@\n1 CHIL @VOID@")));
    const IndividualRecord& ann = Named(result, QStringLiteral("Ann Berg"));
    EXPECT_EQ(ann.birthDay, QStringLiteral("1950-03-07"));
    EXPECT_EQ(ann.remark, QStringLiteral("Shared @@ once\n@home a@@bc\nSex: X"));
    const QString report = result.report.importText(QStringLiteral("in.ged"), QStringLiteral("out.mdb"));
    EXPECT_TRUE(report.contains(QStringLiteral("Read as GEDCOM 7.0: the header names version 7.0.14.\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QString::fromLatin1(Fault::Conc))) << report.toStdString();
    EXPECT_FALSE(report.contains(QString::fromLatin1(Fault::DanglingPointer))) << report.toStdString();

    // Written back as 7.0: one line for a long value, an @ doubled only where it begins a line.
    ImportResult long70 = result;
    long70.records[0].remark = QStringLiteral("@start ") + QString(300, QLatin1Char('x')) + QStringLiteral(" me@home\n@next");
    const QString out = QString::fromUtf8(ExportGedcom(long70, Today, As70).gedcom);
    EXPECT_TRUE(out.contains(QStringLiteral("1 NOTE @@start ") + QString(300, QLatin1Char('x')) +
                             QStringLiteral(" me@home\r\n2 CONT @@next\r\n")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("CONC")));
}

// A child or partner the file knows of but cannot name keeps its place in 7.0, and is said to be left out
// of 5.5.1, which has no such pointer.
TEST(Void70Test, KeepsAChildOfNoRecordInItsPlace)
{
    const ImportResult imported = ImportGedcom(Sample(QStringLiteral("sevenlinks.ged")));
    const ExportResult seven = ExportGedcom(imported, Today, As70);
    EXPECT_TRUE(seven.gedcom.contains("1 CHIL @I3@\r\n1 CHIL @VOID@\r\n2 PHRASE a daughter who died young\r\n1 CHIL @I4@\r\n"))
        << seven.gedcom.toStdString();
    EXPECT_TRUE(seven.gedcom.contains("1 WIFE @I4@\r\n1 HUSB @VOID@\r\n2 PHRASE a sailor\r\n")) << seven.gedcom.toStdString();
    const ExportResult five = ExportGedcom(imported, Today);
    EXPECT_TRUE(five.gedcom.contains("1 CHIL @I3@\r\n1 CHIL @I4@\r\n")) << five.gedcom.toStdString();
    EXPECT_TRUE(five.report.exportText({}, {}).contains(QStringLiteral("@F1@ FAM: CHIL @VOID@ has no GEDCOM 5.5.1 form; left out")));
    EXPECT_TRUE(five.report.exportText({}, {}).contains(QStringLiteral("@F2@ FAM: HUSB @VOID@ has no GEDCOM 5.5.1 form; left out")));
}

// A 7.0 date of an impossible day goes out as its phrase; beside a phrase of its own it is said to be left out.
TEST(Date70Test, WritesADateOfNoSevenFormAsItsPhrase)
{
    const ImportResult imported = ImportGedcom(seven(QStringLiteral(
        "0 @I1@ INDI\n1 NAME Ann /Berg/\n1 BIRT\n2 DATE 31 NOV 1900\n1 DEAT\n2 DATE 30 FEB 1950\n3 PHRASE in the thaw")));
    const ExportResult out = ExportGedcom(imported, Today, As70);
    EXPECT_TRUE(out.gedcom.contains("1 BIRT\r\n2 DATE\r\n3 PHRASE 31 NOV 1900\r\n")) << out.gedcom.toStdString();
    EXPECT_TRUE(out.gedcom.contains("1 DEAT\r\n2 DATE\r\n3 PHRASE in the thaw\r\n")) << out.gedcom.toStdString();
    const QString report = out.report.exportText({}, {});
    EXPECT_TRUE(report.contains(QStringLiteral("Ann Berg: DATE 30 FEB 1950 has no GEDCOM 7.0 form; left out beside its PHRASE")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("31 NOV"))) << report.toStdString();
}

// An individual of nothing but its id in the file read still gets a record of its own in 7.0, which has
// no empty record, and what points at it finds it.
TEST(Bare70Test, AnIndividualOfNothingButItsIdIsWritten)
{
    const ImportResult imported = ImportText(QStringLiteral("0 @I1@ INDI\n0 @I2@ INDI\n1 NAME Ann /Lee/\n1 ASSO @I1@\n"));
    const ExportResult seven = ExportGedcom(imported, Today, As70);
    EXPECT_TRUE(seven.gedcom.contains("0 @I1@ INDI\r\n1 NAME")) << seven.gedcom.toStdString();
    EXPECT_TRUE(seven.gedcom.contains("1 ASSO @I1@\r\n")) << seven.gedcom.toStdString();
    QTemporaryDir dir;
    EXPECT_EQ(ValidatorFaults(writeFile(dir, QStringLiteral("bare.ged"), seven.gedcom)), QString());
}

// A language 5.5.1 names goes to 7.0 as its tag, and back as its name.
TEST(Language70Test, NamesALanguageAsEachVersionDoes)
{
    const QByteArray five = Gedcom(QStringLiteral("0 @U5@ SUBM\n1 NAME Ulla Berg\n1 LANG swedish\n1 LANG Serbo_Croa\n"
                                                  "0 @I1@ INDI\n1 NAME Ann /Berg/\n"));
    const QByteArray seven = export70(five);
    EXPECT_TRUE(seven.contains("1 NAME Ulla Berg\r\n1 LANG sv\r\n1 LANG sh\r\n")) << seven.toStdString();
    const QByteArray back = ExportGedcom(ImportGedcom(seven), Today).gedcom;
    EXPECT_TRUE(back.contains("1 NAME Ulla Berg\r\n1 LANG Swedish\r\n1 LANG Serbo_Croa\r\n")) << back.toStdString();
}

// A family the file knows of but cannot name stays with the individual in 7.0, and is said to be left
// out of 5.5.1.
TEST(Void70Test, KeepsAFamilyOfNoRecord)
{
    const ImportResult imported = ImportGedcom(QByteArray("0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 NAME Ann /Lee/\n"
                                                          "1 FAMC @VOID@\n2 NOTE a foundling\n0 TRLR\n"));
    const ExportResult seven = ExportGedcom(imported, Today, As70);
    EXPECT_TRUE(seven.gedcom.contains("1 FAMC @VOID@\r\n2 NOTE a foundling\r\n")) << seven.gedcom.toStdString();
    QTemporaryDir dir;
    EXPECT_EQ(ValidatorFaults(writeFile(dir, QStringLiteral("void.ged"), seven.gedcom)), QString());
    const ExportResult five = ExportGedcom(imported, Today);
    EXPECT_FALSE(five.gedcom.contains("VOID")) << five.gedcom.toStdString();
    EXPECT_TRUE(five.report.exportText({}, {}).contains(QStringLiteral("FAMC @VOID@"))) << five.report.exportText({}, {}).toStdString();
}

TEST(Command70Test, ExportsTheVersionAsked)
{
    FamilyFile family;
    ASSERT_EQ(RunGedcomCommand({QStringLiteral("import"), SamplePath(QStringLiteral("bronte.ged")), family.path()}).status, 0);
    const QString out = family.folder() + QStringLiteral("/out.ged");
    const CommandRun run = RunGedcomCommand({QStringLiteral("export"), QStringLiteral("--gedcom"), QStringLiteral("7.0"), family.path(), out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(readFile(out).contains("1 GEDC\r\n2 VERS 7.0\r\n"));
    EXPECT_EQ(ValidatorFaults(out), QString());
    const CommandRun bad = RunGedcomCommand({QStringLiteral("export"), QStringLiteral("--gedcom"), QStringLiteral("6"), family.path(), out});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("the GEDCOM version must be 5.5.1 or 7.0"))) << bad.err.toStdString();
}

} // namespace
