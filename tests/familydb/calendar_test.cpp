/*
 * Checks which texts count as dates and how they are shown: a text in month/day/year or ISO form
 * comes out as MM/DD/YYYY, and anything else comes back as it went in. One table of cases runs
 * through IsDate and FormatDate together, and a plain test covers the null field and the writing
 * of ISO dates.
 */
#include "calendar.h"
#include "testname.h"

#include <gtest/gtest.h>
#include <ostream>

struct DateCase {
    const char* text;
    const char* shown; // nullptr: not a date
};

// GoogleTest finds this by its name and argument types; the quotes make leading and trailing
// blanks visible in a failure.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class DateTest : public testing::TestWithParam<DateCase>
{
};

TEST_P(DateTest, TestsAndFormats)
{
    const DateCase c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(IsDate(text), c.shown != nullptr) << c.text;
    if (c.shown)
        EXPECT_EQ(FormatDate(text), QString::fromUtf8(c.shown));
    else
        EXPECT_EQ(FormatDate(text), text) << "a text that is no date is shown unchanged";
}

// Years take three or four digits, so 1/1/100 passes while 1/1/99 and 1/1/10000 do not. 1900 is no
// leap year but 2000 is, hence the two answers for February 29.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateTest,
    testing::Values(DateCase{"03/07/1950", "03/07/1950"}, DateCase{"3/7/1950", "03/07/1950"},
                    DateCase{"12/31/9999", "12/31/9999"}, DateCase{"1/1/100", "01/01/0100"},
                    DateCase{"02/29/2000", "02/29/2000"}, DateCase{"2/29/2024", "02/29/2024"},
                    DateCase{"1950-03-07", "03/07/1950"}, DateCase{"02/29/1900", nullptr},
                    DateCase{"02/30/2001", nullptr}, DateCase{"13/01/1950", nullptr},
                    DateCase{"00/10/1950", nullptr}, DateCase{"1/1/99", nullptr},
                    DateCase{"1/1/10000", nullptr}, DateCase{"", nullptr}, DateCase{"          ", nullptr},
                    DateCase{" 3/7/1950", nullptr}, DateCase{"3/7/1950 ", nullptr},
                    DateCase{"3/7/1950\n", nullptr}, DateCase{"3/7/19", nullptr}, DateCase{"3/7", nullptr},
                    DateCase{"3/7/1950x", nullptr}, DateCase{"March 7, 1950", nullptr},
                    DateCase{"1950-3-7", nullptr}, DateCase{"\xd9\xa3/7/1950", nullptr},
                    DateCase{"1/2/3/1950", nullptr}, DateCase{"1950/03/07", nullptr},
                    DateCase{"1950-03-0x", nullptr}),
    [](const testing::TestParamInfo<DateCase>& p) { return TestName(p.index, p.param.text); });

TEST(Calendar, NullIsNoDate)
{
    EXPECT_FALSE(IsDate(std::optional<QString>()));
    EXPECT_TRUE(IsDate(std::optional<QString>(QStringLiteral("1950-03-07"))));
    EXPECT_EQ(IsoDate(QDate(1950, 3, 7)), QStringLiteral("1950-03-07"));
    // A year below 1000 is padded to four digits.
    EXPECT_EQ(IsoDate(QDate(100, 1, 1)), QStringLiteral("0100-01-01"));
}
