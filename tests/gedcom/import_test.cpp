#include "gedcomerror.h"
#include "gedcomfixture.h"
#include "testname.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace
{

// ---- Character sets -------------------------------------------------------------------------------

enum class Form { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf16LENoBom, Bytes };

// One name in one encoding. The charset is what the CHAR line declares and the form is how the
// bytes are really laid out, so the two are chosen separately: UNICODE is paired with both byte
// orders, and with no byte order mark at all.
struct CharsetCase {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique
    // there and hold only letters, digits and underscores, as GoogleTest demands.
    const char* label;
    const char* charset;
    Form form;
    const char* name; // UTF-8 for the Unicode forms, the file's own bytes for Form::Bytes
    // Always UTF-8, whatever the form, and without the slashes that mark the surname.
    const char* expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. Without it a failure would show the struct as raw bytes.
void PrintTo(const CharsetCase& c, std::ostream* os)
{
    *os << c.label;
}

// Builds a complete small file around the name. For Form::Bytes the name is spliced in untouched
// between Latin-1 text, since decoding it here would hide the very conversion under test; the
// other forms build one QString and encode it as a whole.
QByteArray encoded(const CharsetCase& c)
{
    // Only the head goes through arg(); the name is added afterwards, so nothing in it can be
    // taken for a place marker.
    const QString head =
        QStringLiteral("0 HEAD\r\n1 CHAR %1\r\n0 @I1@ INDI\r\n1 NAME ").arg(QLatin1String(c.charset));
    const QString tail = QStringLiteral("\r\n0 TRLR\r\n");
    if (c.form == Form::Bytes) return head.toLatin1() + QByteArray(c.name) + tail.toLatin1();
    const QString text = head + QString::fromUtf8(c.name) + tail;
    switch (c.form) {
    case Form::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Form::Utf16LE:
    case Form::Utf16BE:
    case Form::Utf16LENoBom: {
        // The mark is the only difference between Utf16LE and Utf16LENoBom; without it the
        // importer has to tell the byte order from the content.
        QByteArray bytes = c.form == Form::Utf16LENoBom
                               ? QByteArray()
                               : QByteArray(c.form == Form::Utf16LE ? "\xFF\xFE" : "\xFE\xFF");
        // Goes by UTF-16 units, not characters: 𝔊 is a surrogate pair, so it passes through here
        // twice and gives four bytes, each unit in the chosen byte order.
        for (const QChar ch : text) {
            const char lo = static_cast<char>(ch.unicode() & 0xFF), hi = static_cast<char>(ch.unicode() >> 8);
            bytes.append(c.form == Form::Utf16BE ? hi : lo).append(c.form == Form::Utf16BE ? lo : hi);
        }
        return bytes;
    }
    // Only Form::Utf8 arrives here, as Form::Bytes has returned above.
    default:
        return text.toUtf8();
    }
}

class CharsetTest : public testing::TestWithParam<CharsetCase>
{
};

TEST_P(CharsetTest, ReadsTheNameAsWritten)
{
    const CharsetCase& c = GetParam();
    const ImportResult result = ImportGedcom(encoded(c));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].name, QString::fromUtf8(c.expected));
    // An unknown set would leave an entry here even if the name happened to come out right, so
    // this also proves that the declared set was recognised.
    EXPECT_TRUE(result.report.notCarried.empty());
}

// Some literals are split because a hex escape swallows every hex digit after it: "\x8E" followed
// by "da" in one literal would be read as the single escape \x8Eda. Keep the split when the next
// letter is one of a to f. In anseltwomarks two marks precede one letter and both must land on it,
// in order, giving the single character U+1EA5.
INSTANTIATE_TEST_SUITE_P(
    Gedcom, CharsetTest,
    testing::Values(CharsetCase{"utf8", "UTF-8", Form::Utf8, "Zoë /Ærø/", "Zoë Ærø"},
                    CharsetCase{"utf8bom", "UTF-8", Form::Utf8Bom, "Zoë /Ærø/", "Zoë Ærø"},
                    CharsetCase{"utf16le", "UNICODE", Form::Utf16LE, "Zoë /Ærø/ 𝔊", "Zoë Ærø 𝔊"},
                    CharsetCase{"utf16be", "UNICODE", Form::Utf16BE, "Zoë /Ærø/", "Zoë Ærø"},
                    CharsetCase{"utf16nobom", "UNICODE", Form::Utf16LENoBom, "Jan /Novák/", "Jan Novák"},
                    CharsetCase{"ascii", "ASCII", Form::Bytes, "John /Smith/", "John Smith"},
                    CharsetCase{"ansi", "ANSI", Form::Bytes, "Zo\xEB /\x8Aime\xE8/ \x80", "Zoë Šimeè €"},
                    // The DOS sets are code page 437, where é is 0x82.
                    CharsetCase{"ibmpc", "IBMPC", Form::Bytes, "Ren\x82 /L\x94w/", "René Löw"},
                    CharsetCase{"ibmdos", "IBM DOS", Form::Bytes,
                                "\x8E"
                                "da /\x9A"
                                "ber/",
                                "Äda Über"},
                    // A set Qt's converters know is read as declared.
                    CharsetCase{"macintosh", "MACINTOSH", Form::Bytes, "Ren\x8E /Roe/", "René Roe"},
                    CharsetCase{"replacementCharacter", "UTF-8", Form::Utf8, "Ann \uFFFD /Lee/",
                                "Ann \uFFFD Lee"},
                    CharsetCase{"windows1252", "WINDOWS-1252", Form::Bytes,
                                "\x8C"
                                "dipe",
                                "Œdipe"},
                    // ANSEL writes each combining mark before its letter; the result is composed.
                    CharsetCase{"ansel", "ANSEL", Form::Bytes,
                                "Zo\xE8"
                                "e /\xA5r\xB2/",
                                "Zoë Ærø"},
                    CharsetCase{"anselmarks", "ANSEL", Form::Bytes,
                                "Anton\xE2"
                                "in /Dvo\xE9r\xE2"
                                "ak/",
                                "Antonín Dvořák"},
                    CharsetCase{"anseltwomarks", "ANSEL", Form::Bytes,
                                "\xE3\xE2"
                                "a /\xB1\xF0"
                                "c/",
                                "\u1EA5 \u0142\u00E7"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(GedcomCharset, UnknownSetIsReadAndReported)
{
    const ImportResult result =
        ImportGedcom("0 HEAD\n1 CHAR QUENYA-7\n0 @I1@ INDI\n1 NAME Ann /Lee/\n0 TRLR\n");
    EXPECT_EQ(result.records.at(0).name, QStringLiteral("Ann Lee"));
    ASSERT_EQ(result.report.notCarried.size(), 1u);
    // The CHAR line itself, second in the file, is what gets reported; the records are still read.
    EXPECT_EQ(result.report.notCarried[0].line, 2);
}

// ---- Line ends ------------------------------------------------------------------------------------

class LineEndTest : public testing::TestWithParam<const char*>
{
};

// Imports the same eight lines with each line end, first intact and then with one level broken, so
// that both the splitting and the counting are checked.
TEST_P(LineEndTest, ReadsLinesAndCountsThem)
{
    const QString eol = QString::fromLatin1(GetParam());
    // CONT starts a new line and CONC joins on directly. The two blanks after CONC matter: the
    // first is the separator and the second belongs to the value, which gives "second half" rather
    // than "secondhalf".
    const QStringList lines = {"0 HEAD",       "1 CHAR UTF-8",  "0 @I1@ INDI",  "1 NAME Ann /Lee/",
                               "1 NOTE first", "2 CONT second", "2 CONC  half", "0 TRLR"};
    const ImportResult result = ImportGedcom((lines.join(eol) + eol).toUtf8());
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(result.records[0].remark, QStringLiteral("first\nsecond half"));

    QStringList broken = lines;
    broken[5] = QStringLiteral("3 CONT second"); // line 6 climbs two levels
    // FAIL() returns from the test instead of throwing, so the catch cannot swallow it. An
    // exception of another type is not caught here and fails the test as well.
    try {
        ImportGedcom((broken.join(eol) + eol).toUtf8());
        FAIL() << "broken levels accepted";
    } catch (const GedcomError& e) {
        // With CRLF this also shows that the pair counts as one line end; counted as two, the
        // broken line would not be the sixth.
        EXPECT_EQ(e.line(), 6);
    }
}

// The tests are named by position because the values themselves are control characters, which a
// test name may not hold. A new line end needs its own name here, or it would be called CR too and
// clash.
INSTANTIATE_TEST_SUITE_P(Gedcom, LineEndTest, testing::Values("\n", "\r\n", "\r"), [](const auto& p) {
    return std::string(p.index == 0 ? "LF" : p.index == 1 ? "CRLF" : "CR");
});

// ---- Names ----------------------------------------------------------------------------------------

struct NameCase {
    // The lines below an INDI record, each with its own line end; there may be several, or no NAME
    // among them.
    const char* lines;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.lines;
}

class NameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(NameTest, BecomesOneName)
{
    const ImportResult result =
        ImportText(QStringLiteral("0 @I1@ INDI\n") + QString::fromUtf8(GetParam().lines));
    EXPECT_EQ(result.records.at(0).name, QString::fromUtf8(GetParam().expected));
}

// The table fixes which source wins. GIVN and SURN fill in for an empty NAME, and GIVN
// "Anne/Marie" replaces "Anne Marie" because only the slash differs, while "Ann/Mary" has other
// words and loses to NAME. Parts that leave out "Jr." do not remove it, a second NAME does not
// change the name, and runs of blanks shrink to one. With no usable name the record is still kept,
// as "Unnamed".
INSTANTIATE_TEST_SUITE_P(
    Gedcom, NameTest,
    testing::Values(
        NameCase{"1 NAME John /Smith/\n", "John Smith"},
        NameCase{"1 NAME John /Smith/ Jr.\n", "John Smith Jr."}, NameCase{"1 NAME /Smith/\n", "Smith"},
        NameCase{"1 NAME   Anne   Marie /de  la Cour/  \n", "Anne Marie de la Cour"},
        NameCase{"1 NAME Madonna\n", "Madonna"},
        NameCase{"1 NAME\n2 GIVN Mary\n2 SURN Smith\n", "Mary Smith"},
        NameCase{"1 NAME Ann /Lee/\n1 NAME Annie /Lee/\n", "Ann Lee"},
        NameCase{"1 NAME Anne Marie /Smith/\n2 GIVN Anne/Marie\n2 SURN Smith\n", "Anne/Marie Smith"},
        NameCase{"1 NAME Anne Marie /Smith/\n2 GIVN Ann/Mary\n2 SURN Smith\n", "Anne Marie Smith"},
        NameCase{"1 NAME John /Smith/ Jr.\n2 GIVN John\n2 SURN Smith\n", "John Smith Jr."},
        NameCase{"1 NAME //\n", "Unnamed"}, NameCase{"1 SEX F\n", "Unnamed"}),
    [](const testing::TestParamInfo<NameCase>& p) { return TestName(p.index, p.param.lines); });

// The first holder keeps the plain name. A later one gets its birth year, even from an inexact
// date, or else its id: I2 takes 1850, I3 has no birth, and I4 was also born in 1850 but finds
// "John Smith (1850)" taken, so it falls back to I4.
TEST(GedcomNames, SameNamesAreToldApartAndLinksFollow)
{
    const ImportResult result =
        ImportText(QStringLiteral("0 @I1@ INDI\n1 NAME John /Smith/\n"
                                  "0 @I2@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE ABT 1850\n1 FAMS @F1@\n"
                                  "0 @I3@ INDI\n1 NAME John /Smith/\n"
                                  "0 @I4@ INDI\n1 NAME John  /Smith/\n1 BIRT\n2 DATE 1850\n"
                                  "0 @I5@ INDI\n1 NAME Ann /Smith/\n1 FAMC @F1@\n"
                                  "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I5@\n"));
    QStringList names;
    for (const auto& r : result.records)
        names << r.name;
    EXPECT_EQ(names, QStringList({"John Smith", "John Smith (1850)", "John Smith (I3)", "John Smith (I4)",
                                  "Ann Smith"}));
    // Links are made with the final names: F1 points at I2, so the father has to carry the year,
    // or he would be confused with I1.
    EXPECT_EQ(Named(result, QStringLiteral("Ann Smith")).father, QStringLiteral("John Smith (1850)"));
    // F1 has no WIFE. As the other parent is known, the gap is filled with "Unknown" rather than
    // left without a value.
    EXPECT_EQ(Named(result, QStringLiteral("Ann Smith")).mother, QStringLiteral("Unknown"));
    ASSERT_EQ(result.report.renamed.size(), 3u);
    // The line where the I2 record starts, the third of the text given.
    EXPECT_EQ(result.report.renamed[0].line, 8);
}

TEST(GedcomSex, ALetterOtherThanMOrFGoesToTheRemarkAndTheReport)
{
    // X is neither M nor F, so the field stays unset and the letter survives in the remark.
    const ImportResult result = ImportText(QStringLiteral("0 @I1@ INDI\n1 NAME Kim /Lee/\n1 SEX X\n"));
    EXPECT_FALSE(result.records.at(0).sex.has_value());
    EXPECT_EQ(result.records.at(0).remark, QStringLiteral("Sex: X"));
    ASSERT_EQ(result.report.notCarried.size(), 1u);
    EXPECT_TRUE(result.report.notCarried[0].text.startsWith(QStringLiteral("Kim Lee: SEX X")));
    EXPECT_GT(result.report.notCarried[0].line, 0);
}

// ---- Dates ----------------------------------------------------------------------------------------

struct DateCase {
    const char* date;
    const char* iso; // nullptr: inexact, kept in the remark
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.date;
}

class DateTest : public testing::TestWithParam<DateCase>
{
};

// A date is either stored as ISO or kept word for word in the remark, never both and never
// dropped. The place is checked in both branches, since it must survive an inexact date.
TEST_P(DateTest, ExactBecomesTheDateInexactGoesToTheRemark)
{
    const DateCase& c = GetParam();
    const QString date = QString::fromUtf8(c.date);
    const ImportResult result = ImportText(
        QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Lee/\n1 BIRT\n2 DATE %1\n2 PLAC Cork\n").arg(date));
    const IndividualRecord& r = result.records.at(0);
    EXPECT_EQ(r.bornPlace, QStringLiteral("Cork"));
    if (c.iso) {
        EXPECT_EQ(r.birthDay, QString::fromLatin1(c.iso));
        EXPECT_EQ(r.remark, std::nullopt);
        EXPECT_TRUE(result.report.inexact.empty());
    } else {
        EXPECT_EQ(r.birthDay, std::nullopt);
        EXPECT_EQ(r.remark, QStringLiteral("Born: ") + date);
        ASSERT_EQ(result.report.inexact.size(), 1u);
        // The DATE line is the fourth of the text, and so the ninth of the file.
        EXPECT_EQ(result.report.inexact[0].line, 9);
    }
}

// Exact means a full day, month and four-digit year that exists in the Gregorian calendar: 29 FEB
// 2000 passes, but 29 FEB 1900 does not, as 1900 was no leap year. "March" written out is accepted
// and "MRZ" is not. The calendar escape needs a blank after it, and a double year such as 1750/51
// counts as inexact.
INSTANTIATE_TEST_SUITE_P(
    Gedcom, DateTest,
    testing::Values(DateCase{"7 MAR 1950", "1950-03-07"}, DateCase{"07 Mar 1950", "1950-03-07"},
                    DateCase{"@#DGREGORIAN@ 29 FEB 2000", "2000-02-29"},
                    DateCase{"31 DEC 9999", "9999-12-31"}, DateCase{"ABT 1850", nullptr},
                    DateCase{"1850", nullptr}, DateCase{"BET 1850 AND 1855", nullptr},
                    DateCase{"MAR 1950", nullptr}, DateCase{"29 FEB 1900", nullptr},
                    DateCase{"1 JAN 50", nullptr}, DateCase{"@#DJULIAN@ 1 JAN 1700", nullptr},
                    DateCase{"1 JAN 1750/51", nullptr}, DateCase{"INT 1 JAN 1900 (about)", nullptr},
                    DateCase{"FROM 1900 TO 1910", nullptr}, DateCase{"7 March 1950", "1950-03-07"},
                    DateCase{"7 MRZ 1950", nullptr}, DateCase{"7 MAR 19501", nullptr},
                    DateCase{"@#DGREGORIAN@7 MAR 1950", nullptr}, DateCase{"123 MAR 1950", nullptr}),
    [](const testing::TestParamInfo<DateCase>& p) { return TestName(p.index, p.param.date); });

// ---- Families -------------------------------------------------------------------------------------

TEST(GedcomFamilies, ParentsSpousesChildrenSiblingsAndNotes)
{
    // The links are one-sided on purpose. Cy is named only by the CHIL of F1 and Di only by her
    // own FAMC, and both must still be children. Vi lists only F2 under FAMS, yet F3 and F4 name
    // her as WIFE. Xan's record comes after the family that points at him, so pointers can be
    // resolved only once the whole file is read.
    const ImportResult result = ImportText(QStringLiteral(
        "0 @H@ INDI\n1 NAME Hal /Berg/\n1 SEX M\n1 FAMS @F1@\n1 FAMS @F2@\n1 NOTE @N1@\n1 NOTE Inline\n2 "
        "CONT two\n"
        "0 @W@ INDI\n1 NAME Wyn /Ash/\n1 SEX F\n1 FAMS @F1@\n"
        "0 @V@ INDI\n1 NAME Vi /Cole/\n1 FAMS @F2@\n"
        "0 @A@ INDI\n1 NAME Al /Berg/\n1 FAMC @F1@\n"
        "0 @B@ INDI\n1 NAME Bo /Berg/\n1 FAMC @F1@\n"
        "0 @C@ INDI\n1 NAME Cy /Berg/\n" // no FAMC back-link: the family's CHIL still counts
        "0 @D@ INDI\n1 NAME Di /Berg/\n1 FAMC @F3@\n"
        "0 @F1@ FAM\n1 HUSB @H@\n1 WIFE @W@\n1 MARR\n2 DATE 1 JUN 1900\n1 DIV\n2 DATE 2 FEB 1910\n"
        "1 CHIL @A@\n1 CHIL @B@\n1 CHIL @C@\n"
        "0 @F2@ FAM\n1 HUSB @H@\n1 WIFE @V@\n1 MARR\n2 DATE ABT 1912\n1 EVEN\n2 TYPE Marriage ended\n"
        "2 DATE 3 MAR 1920\n"
        "0 @F3@ FAM\n1 WIFE @V@\n"
        "0 @F4@ FAM\n1 WIFE @V@\n1 HUSB @X@\n1 DIV\n"
        "0 @X@ INDI\n1 NAME Xan /Ford/\n"
        "0 @N1@ NOTE By pointer\n"));
    const IndividualRecord& hal = Named(result, QStringLiteral("Hal Berg"));
    EXPECT_EQ(hal.sex, QStringLiteral("Male"));
    ASSERT_EQ(hal.spouses.size(), 2u);
    EXPECT_EQ(hal.spouses[0],
              (IndividualRecord::Spouse{QStringLiteral("Wyn Ash"), QStringLiteral("1900-06-01"),
                                        QStringLiteral("1910-02-02")}));
    // The marriage date ABT 1912 is inexact, so the field stays empty and the date moves to the
    // remark. The end date comes from an EVEN whose TYPE is "Marriage ended" and is treated like a
    // DIV.
    EXPECT_EQ(hal.spouses[1], (IndividualRecord::Spouse{QStringLiteral("Vi Cole"), std::nullopt,
                                                        QStringLiteral("1920-03-03")}));
    EXPECT_EQ(hal.children, QStringList({"Al Berg", "Bo Berg", "Cy Berg"}));
    // Notes come first, in file order whether by pointer or inline, and what the families add
    // follows.
    EXPECT_EQ(hal.remark, QStringLiteral("By pointer\nInline\ntwo\nMarried Vi Cole: ABT 1912"));
    const IndividualRecord& vi = Named(result, QStringLiteral("Vi Cole"));
    EXPECT_EQ(vi.children, QStringList({"Di Berg"}));
    // Two, although three families name her: F3 has no husband and so adds a child but no spouse.
    ASSERT_EQ(vi.spouses.size(), 2u);
    EXPECT_EQ(vi.spouses[1],
              (IndividualRecord::Spouse{QStringLiteral("Xan Ford"), std::nullopt, std::nullopt}));
    // The DIV in F4 has no date, so the spouse entry has no end to hold and the remark is the only
    // place that says the marriage ended. Both partners of F2 get the line about their inexact
    // date.
    EXPECT_EQ(vi.remark, QStringLiteral("Married Hal Berg: ABT 1912\nMarriage to Xan Ford ended"));

    const IndividualRecord& bo = Named(result, QStringLiteral("Bo Berg"));
    EXPECT_EQ(bo.father, QStringLiteral("Hal Berg"));
    EXPECT_EQ(bo.mother, QStringLiteral("Wyn Ash"));
    EXPECT_EQ(bo.siblings, QStringList({"Al Berg", "Cy Berg"}));
    EXPECT_EQ(Named(result, QStringLiteral("Cy Berg")).father, QStringLiteral("Hal Berg"));
    const IndividualRecord& di = Named(result, QStringLiteral("Di Berg"));
    EXPECT_EQ(di.father, QStringLiteral("Unknown"));
    EXPECT_EQ(di.mother, QStringLiteral("Vi Cole"));
    EXPECT_TRUE(di.siblings.isEmpty());
}

// Six spouses with three children each exceed both limits, five spouses and fifteen children. The
// first five families give exactly 5 × 3 = 15 children, so the sixth spouse and her three children
// are what overflows.
TEST(GedcomFamilies, BeyondTheLimitsGoesIntoTheRemark)
{
    QString text = QStringLiteral("0 @P@ INDI\n1 NAME Pat /Roe/\n");
    QString mates, families;
    for (int s = 1; s <= 6; ++s) {
        text += QStringLiteral("1 FAMS @S%1@\n").arg(s);
        mates += QStringLiteral("0 @M%1@ INDI\n1 NAME Mate%1 /Doe/\n").arg(s);
        families += QStringLiteral("0 @S%1@ FAM\n1 HUSB @P@\n1 WIFE @M%1@\n").arg(s);
        for (int c = 1; c <= 3; ++c)
            families += QStringLiteral("1 CHIL @C%1_%2@\n").arg(s).arg(c);
    }
    // A loop of its own, because the FAMS lines above must all follow Pat's NAME directly; a
    // child's record in between would take the later ones for itself.
    for (int s = 1; s <= 6; ++s)
        for (int c = 1; c <= 3; ++c)
            text += QStringLiteral("0 @C%1_%2@ INDI\n1 NAME Kid%1%2 /Roe/\n").arg(s).arg(c);
    const ImportResult result = ImportText(text + mates + families);
    const IndividualRecord& pat = Named(result, QStringLiteral("Pat Roe"));
    EXPECT_EQ(pat.spouses.size(), 5u);
    EXPECT_EQ(pat.children.size(), 15u);
    EXPECT_EQ(
        pat.remark,
        QStringLiteral("Further spouses: Mate6 Doe\nFurther children: Kid61 Roe, Kid62 Roe, Kid63 Roe"));
    const IndividualRecord& kid = Named(result, QStringLiteral("Kid11 Roe"));
    // Only the children of the same family: the fifteen others share Pat as a parent but are not
    // listed as siblings.
    EXPECT_EQ(kid.siblings, QStringList({"Kid12 Roe", "Kid13 Roe"}));
    // One entry for the spouses and one for the children, the first at the line where Pat's record
    // starts.
    ASSERT_EQ(result.report.overLimit.size(), 2u);
    EXPECT_EQ(result.report.overLimit[0].line, 6);
}

// Brothers and sisters past the limit are said once for the family, not in every child's remark.
TEST(GedcomFamilies, SiblingsBeyondFifteen)
{
    QString text;
    for (int c = 0; c < 17; ++c)
        text += QStringLiteral("0 @C%1@ INDI\n1 NAME Kid%1 /Roe/\n1 FAMC @F@\n").arg(c);
    const ImportResult result = ImportText(text + QStringLiteral("0 @F@ FAM\n"));
    for (const IndividualRecord& r : result.records) {
        EXPECT_EQ(r.siblings.size(), 15u);
        EXPECT_FALSE(r.remark.has_value());
    }
    // The family names neither parent, so the field stays unset; "Unknown" appears only when the
    // other parent is given.
    EXPECT_FALSE(result.records.at(0).father.has_value());
    // Each child has sixteen siblings and keeps the first fifteen in order, leaving itself out:
    // Kid0 loses Kid16, while Kid16 still has Kid0.
    EXPECT_FALSE(result.records.at(0).siblings.contains(QStringLiteral("Kid16 Roe")));
    EXPECT_TRUE(result.records.at(16).siblings.contains(QStringLiteral("Kid0 Roe")));
    ASSERT_EQ(result.report.overLimit.size(), 1u);
    // Seventeen children of three lines each come before the FAM record: 6 + 51 = 57.
    EXPECT_EQ(result.report.overLimit[0].line, 6 + 3 * 17);
}

// A family of ten thousand children: each child keeps fifteen brothers and sisters, the parents fifteen
// children, and the rest is said once for the family and once in each parent's remark.
TEST(GedcomFamilies, TenThousandChildren)
{
    constexpr int Children = 10000;
    QString text =
        QStringLiteral("0 @H@ INDI\n1 NAME Hal /Roe/\n1 SEX M\n0 @W@ INDI\n1 NAME Wyn /Roe/\n1 SEX F\n");
    QString family = QStringLiteral("0 @F@ FAM\n1 HUSB @H@\n1 WIFE @W@\n");
    for (int c = 0; c < Children; ++c) {
        text += QStringLiteral("0 @C%1@ INDI\n1 NAME Kid%1 /Roe/\n1 FAMC @F@\n").arg(c);
        family += QStringLiteral("1 CHIL @C%1@\n").arg(c);
    }
    const ImportResult result = ImportText(text + family);
    ASSERT_EQ(result.records.size(), static_cast<size_t>(Children + 2));
    EXPECT_EQ(result.records[0].children.size(), 15u);
    EXPECT_TRUE(
        result.records[0].remark->startsWith(QStringLiteral("Further children: Kid15 Roe, Kid16 Roe")));
    // The two parents are records 0 and 1, so the children start at 2.
    for (size_t k = 2; k < result.records.size(); ++k) {
        EXPECT_EQ(result.records[k].siblings.size(), 15u);
        EXPECT_FALSE(result.records[k].remark.has_value());
        EXPECT_EQ(result.records[k].father, QStringLiteral("Hal Roe"));
    }
    // One entry for the family and one for each parent. An entry for each child would make this
    // grow with the ten thousand.
    EXPECT_EQ(result.report.overLimit.size(), 3u);
}

// Faults that real files carry are read past, each reported with its line under its kind.
TEST(GedcomFaults, ReadPastAndReportedByKind)
{
    // The line numbers expected below belong to this sample, so an edit to the file has to be
    // carried over here.
    const ImportResult result = ImportGedcom(Sample(QStringLiteral("faults.ged")));
    QStringList names;
    for (const auto& r : result.records)
        names << r.name;
    EXPECT_EQ(names, QStringList({"Edda Marsh", "Tobias Marsh", "Tobias Marsh (1871)",
                                  QStringLiteral("Rosa \uFFFD Marsh")}));
    // The two Tobias records share an id in the file. Pointers to it go to the first, so Rosa's
    // father is the one without a year.
    const IndividualRecord& rosa = result.records.at(3);
    EXPECT_EQ(rosa.father, QStringLiteral("Tobias Marsh"));
    EXPECT_EQ(rosa.mother, QStringLiteral("Edda Marsh"));
    EXPECT_EQ(rosa.remark, QStringLiteral("Caf\uFFFD("));
    EXPECT_EQ(result.records.at(0).spouses.size(), 1u);
    EXPECT_FALSE(result.records.at(0).father.has_value());

    // Gathered into one map and compared whole, so a fault of a kind that is not expected, or one
    // line too many, fails as well.
    std::map<std::string, std::vector<int>> lines;
    for (auto it = result.report.readPast.cbegin(); it != result.report.readPast.cend(); ++it)
        for (const ReportItem& item : it.value())
            lines[it.key().toStdString()].push_back(item.line);
    EXPECT_EQ(lines, (std::map<std::string, std::vector<int>>{{Fault::BadBytes, {23}},
                                                              {Fault::DuplicateId, {17}},
                                                              {Fault::DanglingPointer, {10, 11, 30}},
                                                              {Fault::WrongKind, {16}},
                                                              {Fault::NotPointer, {29}}}));
    const QString text = result.report.importText(QStringLiteral("in.ged"), QStringLiteral("out.mdb"));
    // The sum over the kinds listed above: 1 + 1 + 3 + 1 + 1.
    EXPECT_TRUE(text.contains(QStringLiteral("Faults in the file, read past (7):\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    line 17: @I2@ is already the id of line 12; this INDI "
                                             "record is kept as @I2-17@\n")));
    // The ids and lines a pointer's fault names, as the file wrote them.
    EXPECT_TRUE(text.contains(QStringLiteral("    line 10: FAMC @F9@\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    line 11: NOTE @N9@\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    line 16: FAMS @I1@ is the record of line 6, not a FAM record\n")));
}

// Invalid bytes in every set that can have them become U+FFFD and are reported by line.
TEST(GedcomFaults, BytesThatAreNoCharacter)
{
    // A lone high surrogate in UTF-16LE.
    const std::u16string units = u"\uFEFF0 HEAD\n0 @I1@ INDI\n1 NAME A\xD800n\n0 TRLR\n";
    // The length is given in bytes, two for each unit; without it the text would end at the first
    // zero byte, which every ASCII character has here. The units lie in the host's byte order, so
    // the mark at the front reads as little-endian only on such a machine.
    const QByteArray utf16(reinterpret_cast<const char*>(units.data()),
                           static_cast<qsizetype>(units.size() * 2));
    // Only the bad byte may be lost. In the UTF-8 case 0xC3 opens a two-byte character that "n"
    // cannot complete, and the "n" must still come through.
    for (const QByteArray& bytes :
         {QByteArray("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A\xC3n\n0 TRLR\n"),
          QByteArray("0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME A\xAFn\n0 TRLR\n"),
          QByteArray("0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME A\x81n\n0 TRLR\n"), utf16}) {
        const ImportResult result = ImportGedcom(bytes);
        EXPECT_EQ(result.records.at(0).name, QStringLiteral("A\uFFFDn"));
        const auto bad = result.report.readPast.value(QString::fromLatin1(Fault::BadBytes));
        ASSERT_EQ(bad.size(), 1u);
        // The UTF-16 text has no CHAR line, which puts its NAME one line earlier.
        EXPECT_EQ(bad[0].line, bytes == utf16 ? 3 : 4);
    }
}

// "Unknown" stands for a parent or partner not given; a real individual of that name is told apart.
// DIV N is no divorce, a slash breaks words, and a suffix stays after the surname.
TEST(GedcomNames, UnknownDivorceSlashesAndSuffixes)
{
    const ImportResult result = ImportGedcom(Sample(QStringLiteral("names.ged")));
    QStringList names;
    for (const auto& r : result.records)
        names << r.name;
    EXPECT_EQ(names, QStringList({"Bernice Pauahi", "Charles Reed Jr.", "Unknown (1850)", "Lena Reed",
                                  "Lena Reed (1881)"}));
    const IndividualRecord& charles = result.records.at(1);
    ASSERT_EQ(charles.spouses.size(), 2u);
    EXPECT_EQ(charles.spouses[1].name, QStringLiteral("Unknown (1850)"));
    EXPECT_EQ(charles.remark, QStringLiteral("Marriage to Unknown (1850) ended"));
    EXPECT_EQ(result.records.at(4).father, QStringLiteral("Unknown"));
    EXPECT_EQ(result.records.at(4).mother, QStringLiteral("Bernice Pauahi"));
    ASSERT_EQ(result.report.renamed.size(), 2u);
    EXPECT_EQ(result.report.renamed[0].text, QStringLiteral("Unknown becomes Unknown (1850)"));
}

// A name holding percent signs is written as it is, also where the import adds to it.
TEST(GedcomNames, PercentSignsStayAsWritten)
{
    // The names hold the very markers that QString::arg() looks for. If "%1 becomes %2" were
    // filled by two calls in a row, the second would replace the %1 inside the name just inserted.
    const ImportResult result = ImportGedcom("0 HEAD\n0 @I1@ INDI\n1 NAME Ann %1 /Lee%2/\n0 @I2@ INDI\n1 NAME Ann %1 "
                                             "/Lee%2/\n1 BIRT\n2 DATE 1 JAN 1850\n0 TRLR\n");
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].name, QStringLiteral("Ann %1 Lee%2"));
    EXPECT_EQ(result.records[1].name, QStringLiteral("Ann %1 Lee%2 (1850)"));
    ASSERT_EQ(result.report.renamed.size(), 1u);
    EXPECT_EQ(result.report.renamed[0].text, QStringLiteral("Ann %1 Lee%2 becomes Ann %1 Lee%2 (1850)"));
}

// ---- Bad input ------------------------------------------------------------------------------------

struct BadCase {
    const char* label;
    // A QByteArray rather than a C string, so that a case can hold zero bytes.
    QByteArray bytes;
    int line;
    // A fragment of the message, enough to tell that the import stopped for the expected reason
    // and not for another fault on the same line.
    const char* says;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.label;
}

class BadInputTest : public testing::TestWithParam<BadCase>
{
};

// Input that cannot be read past must end in a GedcomError with the right line; returning normally
// is a failure.
TEST_P(BadInputTest, NamesTheLine)
{
    const BadCase& c = GetParam();
    try {
        ImportGedcom(c.bytes);
        FAIL() << "accepted";
    } catch (const GedcomError& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.says))) << e.what();
    }
}

const QByteArray Head = "0 HEAD\n1 CHAR UTF-8\n";

INSTANTIATE_TEST_SUITE_P(
    Gedcom, BadInputTest,
    testing::Values(BadCase{"empty", "", 1, "empty"},
                    BadCase{"binary",
                            QByteArray("\x7f"
                                       "ELF\x02\x01\x01\x00\x00\x00",
                                       10),
                            1, "control character"},
                    BadCase{"noHead", "1 NAME Ann\n0 TRLR\n", 1, "0 HEAD"},
                    BadCase{"truncated", Head + "0 @I1@ INDI\n1 NAME Ann /Le", 4, "TRLR"},
                    BadCase{"levels", Head + "0 @I1@ INDI\n1 BIRT\n3 DATE 1900\n0 TRLR\n", 5,
                            "level 3 cannot follow level 1 of line 4"},
                    BadCase{"levelsAfterCont",
                            Head + "0 @I1@ INDI\n1 NOTE a\n2 CONT b\n4 DATE 1900\n0 TRLR\n", 6,
                            "level 4 cannot follow level 1 of line 4"},
                    BadCase{"tooDeep", Head + "0 @I1@ INDI\n100 NAME Ann\n0 TRLR\n", 4, "100 is too deep"},
                    BadCase{"noLevel", Head + "0 @I1@ INDI\nNAME Ann\n0 TRLR\n", 4, "level"},
                    BadCase{"zeros", QByteArray(4096, '\0'), 1, "control character"},
                    BadCase{"blankLines", QByteArray(5000, '\n'), 4097, "0 HEAD"},
                    BadCase{"nul", Head + "0 @I1@ INDI\n1 NAME A\x01n\n0 TRLR\n", 4, "control character"},
                    BadCase{"contAtZero", Head + "0 CONT x\n0 TRLR\n", 3, "CONT"}),
    [](const auto& p) { return std::string(p.param.label); });

} // namespace
