/*
 * Compares the results of two functions with fixed strings. DaitchMokotoff, which turns one word
 * into a list of codes, runs through a parameterized table; SoundsAlikeKey, which turns a whole
 * name into one string, is checked by direct comparisons.
 */
#include "soundex.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct KnownCode {
    const char* word;
    QStringList codes;
    // GoogleTest finds this by argument-dependent lookup and prints the word of a failing case
    // instead of the raw bytes of the struct.
    friend void PrintTo(const KnownCode& k, std::ostream* out) { *out << k.word; }
};

class DaitchMokotoffCodes : public testing::TestWithParam<KnownCode>
{
};

// Codes as the published examples give them; an ambiguous sequence gives every reading, the usual one
// first.
TEST_P(DaitchMokotoffCodes, AreThePublishedOnes)
{
    // The whole lists are compared, so a missing, extra or reordered code fails the case.
    EXPECT_EQ(DaitchMokotoff(QString::fromUtf8(GetParam().word)), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    KnownNames, DaitchMokotoffCodes,
    testing::Values(KnownCode{"Auerbach", {"097500", "097400"}}, KnownCode{"Ohrbach", {"097500", "097400"}},
                    KnownCode{"Lipshitz", {"874400"}}, KnownCode{"Lewinsky", {"876450"}},
                    KnownCode{"Levinski", {"876450"}}, KnownCode{"Moskowitz", {"645740"}},
                    KnownCode{"Moskovitz", {"645740"}}, KnownCode{"Peters", {"739400", "734000"}},
                    KnownCode{"Peterson", {"739460", "734600"}},
                    KnownCode{"Halberstadt", {"587943", "587433"}}, KnownCode{"Augsburg", {"054795"}},
                    KnownCode{"Mannheim", {"665600"}},
                    KnownCode{"Jackson", {"154600", "145460", "454600", "445460"}},
                    KnownCode{"Schmidt", {"463000"}}, KnownCode{"Smith", {"463000"}},
                    // Case and accents do not count; what is not a letter is left out.
                    KnownCode{"M\xc3\xbcLLER", {"689000"}}, KnownCode{"o'hara", {"059000"}},
                    KnownCode{"1850", {}}, KnownCode{"", {}}));

TEST(SoundsAlikeKey, IsTheFirstCodeOfEachWordInOrder)
{
    EXPECT_EQ(SoundsAlikeKey(u"Johann Schmidt"), QStringLiteral("156000 463000"));
    // Schmidt and Smith share the single code 463000, so the keys match in spite of case and extra
    // spaces.
    EXPECT_EQ(SoundsAlikeKey(u"Johann Schmidt"), SoundsAlikeKey(u"  johann  SMITH "));
    EXPECT_NE(SoundsAlikeKey(u"Johann Schmidt"), SoundsAlikeKey(u"Schmidt Johann"));
    // A null QString equals an empty one, so either result passes.
    EXPECT_EQ(SoundsAlikeKey(u"-- 1850 --"), QString());
}

} // namespace
