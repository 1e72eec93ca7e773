#include "gedcomerror.h"
#include "gedcomfixture.h"
#include "gedcomreader.h"
#include "tags.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct PathCase {
    const char* label;
    const char* lines; // UTF-8, after the line 0 @I1@ INDI
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.label;
}

// What the reader gives for a file: each line's fields, or the fault with its line.
QStringList readLines(const QByteArray& bytes)
{
    // Nothing is appended until the whole file has been read, so when the read throws, the list is
    // the fault's message alone.
    QStringList read;
    try {
        const GedcomFile file = GedcomFile::read(bytes);
        // A null xref is spelled out, as it would otherwise look the same as an empty one.
        for (const GedcomLine& l : file.lines())
            read << QStringLiteral("%1 %2 %3 [%4] [%5] [%6] %7")
                        .arg(l.level)
                        .arg(l.line)
                        .arg(l.end)
                        .arg(l.xref.isNull() ? QStringLiteral("null") : l.xref, l.tag, l.value)
                        .arg(l.pointer);
    } catch (const GedcomError& e) {
        read << QString::fromUtf8(e.what());
    }
    return read;
}

class ReadingPathTest : public testing::TestWithParam<PathCase>
{
};

// A UTF-8 (or single-byte) file is read on its bytes and a UTF-16 one on its decoded text: both give
// the same lines and the same faults.
TEST_P(ReadingPathTest, BytesAndDecodedTextGiveTheSame)
{
    // The case follows a level 0 line, so "3 NOTE x" jumps from 0 to 3.
    const QString text = QStringLiteral("0 HEAD\n1 CHAR UNICODE\n0 @I1@ INDI\n") +
                         QString::fromUtf8(GetParam().lines) +
                         QStringLiteral("\n0 @I2@ INDI\n1 NAME Bo\n0 TRLR\n");
    // FF FE is the little-endian byte order mark, so the low byte of each code unit goes first: ë,
    // U+00EB, becomes EB 00. A letter beyond U+FFFF, such as 𝔊, is two QChars and goes out as four
    // bytes.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text)
        utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    const QStringList bytes = readLines(text.toUtf8());
    EXPECT_EQ(bytes, readLines(utf16)) << bytes.join(QLatin1Char('\n')).toStdString();
}

// The label becomes part of the test's name, so it must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Gedcom, ReadingPathTest,
    testing::Values(PathCase{"letters", "1 NAME Zoë /Ærø/ 𝔊\n1 SEX F"}, PathCase{"lowerTag", "1 name ann"},
                    PathCase{"ownTag", "1 _MILT served"}, PathCase{"blanks", "  1   NOTE  two  blanks "},
                    PathCase{"tabFirst", "\t1 SEX M"}, PathCase{"pointer", "1 FAMC @F1@"},
                    PathCase{"escape", "1 NOTE @#DJULIAN@"}, PathCase{"doubleAt", "1 NOTE a@@b @@"},
                    PathCase{"pointerThenBlank", "1 NOTE @N1@ "}, PathCase{"ctrlZ", "1 NOTE end\x1a"},
                    PathCase{"noValue", "1 BIRT\n2 DATE 1900"}, PathCase{"emptyValue", "1 NOTE "},
                    PathCase{"nbspLine", "\u00A0\n1 SEX M"}, PathCase{"longS", "1 \u017FOUR x"},
                    PathCase{"accentTag", "1 NAMÉ x"}, PathCase{"idOnLine", "1 @N2@  NOTE text"},
                    PathCase{"accentId", "1 @Né@ NOTE text"}, PathCase{"bomInValue", "1 NOTE a\uFEFFb"},
                    PathCase{"folded", "1 NOTE a\n2 CONT b\n2 CONC @c@\n1 SEX M"},
                    PathCase{"control", "1 NOTE a\x01"}, PathCase{"noLevel", "NAME x"},
                    PathCase{"levelTag", "1NAME x"}, PathCase{"deep", "100 NAME x"},
                    PathCase{"openId", "1 @N1 NOTE x"}, PathCase{"idTag", "1 @N1@NOTE x"},
                    PathCase{"tagAt", "1 N@ME x"}, PathCase{"jump", "3 NOTE x"},
                    PathCase{"conc", "0 CONC x"}),
    [](const auto& p) { return std::string(p.param.label); });

struct SkipCase {
    const char* label;
    const char* family; // the lines of a FAM record after its first
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.label;
}

class SkipTest : public testing::TestWithParam<SkipCase>
{
};

// A record passed over on a second reading leaves the reader at the next one, which comes whole and at
// its line; a record of another tag is not passed over.
TEST_P(SkipTest, GoesOnAtTheNextRecord)
{
    const QByteArray family = GetParam().family;
    QBuffer file;
    file.setData("0 HEAD\n0 @F1@ FAM\n" + family + "0 @I1@ INDI\n1 NAME Ann /Lee/\n0 TRLR\n");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    GedcomReader reader(file);
    EXPECT_FALSE(reader.skip(Tag::Fam)); // before the first record
    ASSERT_NE(reader.next(), nullptr);
    EXPECT_FALSE(reader.skip(Tag::Indi));
    EXPECT_TRUE(reader.skip(Tag::Fam));
    const GedcomRecord* person = reader.next();
    ASSERT_NE(person, nullptr);
    ASSERT_EQ(person->lines().size(), 2u);
    EXPECT_EQ(person->at(0).xref, QStringLiteral("I1"));
    EXPECT_EQ(person->at(0).line, 3 + family.count('\n'));
    EXPECT_EQ(person->at(1).value, QStringLiteral("Ann /Lee/"));
    EXPECT_EQ(reader.next(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gedcom, SkipTest,
                         testing::Values(SkipCase{"bare", ""},
                                         SkipCase{"members", "1 HUSB @I1@\n1 CHIL @I2@\n"},
                                         SkipCase{"blankAndDeep", "\n1 MARR\n  2 DATE 1 JAN 1900\n\n"},
                                         SkipCase{"levelWithZero", "1 NOTE a\n01 NOTE b\n"},
                                         SkipCase{"crLines", "1 HUSB @I1@\r\n1 WIFE @I2@\r\n"}),
                         [](const auto& p) { return std::string(p.param.label); });

} // namespace

// A tag is found by where its shared text lies or else in a table of open addressing made when
// compiling: every tag must be found both ways, also where two share a slot, and a text of no tag, a tag
// in other letters, beside another letter or cut short, by none.
TEST(GedcomTags, EachTagIsFoundByItsTextAlone)
{
    for (const TagInfo& row : TagTable) {
        if (row.tag == Tag::Other) continue;
        const QString text = TagText(row.tag);
        EXPECT_EQ(text, QLatin1String(row.text));
        EXPECT_EQ(TagOf(text), row.tag) << row.text;
        EXPECT_EQ(TagOf(QString(text.constData(), text.size())), row.tag) << row.text;
        EXPECT_NE(TagOf(QStringView(text).chopped(1)), row.tag) << row.text;
        EXPECT_EQ(TagOf(text.toLower()), Tag::Other) << row.text;
        EXPECT_EQ(TagOfAnyCase(text.toLower()), row.tag) << row.text;
        EXPECT_EQ(TagOfAnyCase(QByteArrayView(text.toLower().toLatin1())), row.tag) << row.text;
        EXPECT_EQ(TagOf(text + QLatin1Char('_')), Tag::Other) << row.text;
        EXPECT_EQ(TagOf(QLatin1Char('_') + text), Tag::Other) << row.text;
    }
    for (const char* other : {"", "_UID", "ÄB", "NOT", "ABCDEF", "SCHMATAG"}) {
        EXPECT_EQ(TagOf(QString::fromUtf8(other)), Tag::Other) << other;
        EXPECT_EQ(TagOfAnyCase(QByteArrayView(other)), Tag::Other) << other;
    }
}
