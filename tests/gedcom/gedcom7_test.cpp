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
