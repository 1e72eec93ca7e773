// UTF-8 bytes from the file against the text they were read as: equal exactly when reading the bytes
// gives the text, whatever the code points and wherever they stand.
#include "codepoints.h"
#include "sametext.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct SameTextCase {
    const char* label;
    QByteArray utf8;
    QString text;
    bool same;
    friend void PrintTo(const SameTextCase& c, std::ostream* out) { *out << c.label; }
};

// Reads up to the first NUL, so a text with a NUL inside has to be built with its length given, as
// one case below does.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// One letter outside ASCII makes 21 bytes of 20 units, so the two lengths differ although the
// texts are equal. It must stand before Cases, which uses it while being initialised.
const QString Joao = u(u"JO\u00C3O DA SILVA SANTOS");

// Bytes that form no character read as U+FFFD, here one for each byte: the cut sequence gives two
// before the x, the surrogate three and the value beyond the range four.
const SameTextCase Cases[] = {
    {"both empty", "", {}, true},
    {"bytes empty", "", u(u"a"), false},
    {"text empty", "a", {}, false},
    {"ASCII", "Ann Lee", u(u"Ann Lee"), true},
    {"ASCII, a letter more in the text", "Ann", u(u"Anna"), false},
    {"ASCII, a letter more in the bytes", "Anna", u(u"Ann"), false},
    {"A with tilde and 16 more units", Joao.toUtf8(), Joao, true},
    {"A with tilde, the last letter other", Joao.toUtf8(), Joao.chopped(1) + u'Z', false},
    {"A with tilde, the text a letter longer", Joao.toUtf8(), Joao + u'S', false},
    {"accent in the bytes only", "Jos\xC3\xA9", u(u"Jose"), false},
    {"accent in the text only", "Jose", u(u"Jos\u00E9"), false},
    {"another accent", "Jos\xC3\xA9", u(u"Jos\u00E8"), false},
    {"outside the BMP", "\xF0\x9F\x98\x80x", u(u"\U0001F600x"), true},
    {"outside the BMP, another one", "\xF0\x9F\x98\x80x", u(u"\U0001F601x"), false},
    {"NUL inside", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3), true},
    {"NUL inside, cut", QByteArray("a\0b", 3), u(u"a"), false},
    {"a byte that is no character", "Jos\xE9", u(u"Jos\uFFFD"), true},
    {"a byte that is no character, not its Latin-1 letter", "Jos\xE9", u(u"Jos\u00E9"), false},
    {"a sequence cut short", "\xE2\x82x", u(u"\uFFFD\uFFFDx"), true},
    {"a surrogate's bytes", "\xED\xA0\x80", u(u"\uFFFD\uFFFD\uFFFD"), true},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", u(u"\uFFFD\uFFFD\uFFFD\uFFFD"), true},
};

class SameTextTest : public testing::TestWithParam<SameTextCase>
{
};

TEST_P(SameTextTest, EqualExactlyWhenTheBytesReadAsTheText)
{
    EXPECT_EQ(SameText(GetParam().utf8, GetParam().text), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameTextTest, testing::ValuesIn(Cases));

TEST(SameTextSweep, EveryCodePointEqualsItselfAndNotATextOneUnitOff)
{
    for (const QString& text : EveryCodePoint(32)) {
        const QByteArray utf8 = text.toUtf8();
        QString other = text;
        // Flipping the lowest bit always changes the last unit and keeps the length. A low
        // surrogate stays a low surrogate, so a pair remains a pair and only the code point
        // differs.
        other.back() = QChar(other.back().unicode() ^ 1);
        // Stops at the first mismatch and shows the start of its bytes, as the text itself may not
        // be printable.
        ASSERT_TRUE(SameText(utf8, text)) << utf8.left(24).toHex(' ').toStdString();
        ASSERT_FALSE(SameText(utf8, other)) << utf8.left(24).toHex(' ').toStdString();
    }
}

} // namespace
