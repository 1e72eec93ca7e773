// Odd texts through the family-file layer: stored and read back exactly in every kind of text field,
// found by name only as themselves -- never through a wildcard, a case or normalisation match -- and
// listed among the names.
#include "family.h"
#include "familyfile.h"
#include "relations.h"

#include <gtest/gtest.h>

namespace
{

struct OddText {
    const char* label;
    QString text;
    friend void PrintTo(const OddText& odd, std::ostream* out) { *out << odd.label; }
};

// Near misses of the cases below, stored first, so a find that matched loosely would land on one.
const QString Decoys[] = {
    QStringLiteral("John"),    QStringLiteral("Jxhn"),     QString::fromUtf8("Jos\xC3\xA9"),
    QStringLiteral("smith"),   QStringLiteral("anything"), QStringLiteral("a"),
    QStringLiteral(""),        QStringLiteral(" "),        QStringLiteral("C:\\Path\\Name"),
    QStringLiteral("O'Brien"), QStringLiteral("tab here")};

const OddText Cases[] = {
    {"quotes", QStringLiteral("O'Brien \"Jack\" `x`")},
    {"sql", QStringLiteral("Robert'); DROP TABLE Individual;--")},
    {"percent", QStringLiteral("%")},
    {"percent_in_name", QStringLiteral("100% Smith")},
    {"underscore", QStringLiteral("J_hn")},
    {"backslashes", QStringLiteral("C:\\Path\\n\\\\Name\\")},
    {"emoji", QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                                "Family \xF0\x9F\x98\x80")},
    {"combining_marks", QString::fromUtf8("Jose\xCC\x81 Zo\xC3\xAB Nguye\xCC\x82\xCC\x83n")},
    {"hebrew", QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\x9B\xD7\x94\xD7\x9F")},
    {"arabic_with_marks",
     QString::fromUtf8(
         "\xE2\x80\x8F\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A\xE2\x80\x8E 2")},
    {"control_characters", QString::fromUtf8("tab\there\x01\x1f\x7f\r\nline")},
    {"nul_inside", QStringLiteral("before") + QChar(0) + QStringLiteral("after")},
    {"surrounding_blanks", QStringLiteral("  Smith  ")},
    {"ten_thousand", QString(10000, QLatin1Char('x'))},
    {"ten_thousand_mixed", QString::fromUtf8("\xD7\xA9\xF0\x9F\x98\x80"
                                             "e\xCC\x81%_\\'")
                               .repeated(1000)
                               .left(10000)},
};

// Every kind of text field: name, place, remark, parent, spouse, child and sibling slots.
constexpr int TextPositions[] = {0, 3, 6, 7, 11, 27, 43};

class OddTexts : public testing::TestWithParam<OddText>
{
protected:
    void TearDown() override { CloseDB(); }
};

TEST_P(OddTexts, StoredReadFoundAndListedExactly)
{
    const QString& text = GetParam().text;
    const FamilyFile file;
    for (const QString& decoy : Decoys)
        file.addNamed(decoy);
    ASSERT_TRUE(OpenDB(file.path()));
    CreateIndividual(text);
    const BookmarkValue own = IndividualSet->Bookmark();
    IndividualSet->Edit();
    for (const int p : TextPositions)
        IndividualSet->SetValue(p, text);
    IndividualSet->Update();
    CloseDB();

    for (const int p : TextPositions)
        EXPECT_EQ(file.field(own, p), FieldValue(text)) << "in the file, field " << p;
    ASSERT_TRUE(OpenDB(file.path()));
    ASSERT_TRUE(FindIndividual(text));
    EXPECT_EQ(IndividualSet->Bookmark(), own);
    for (const int p : TextPositions)
        EXPECT_EQ(IndividualSet->Value(p), FieldValue(text)) << "read back, field " << p;
    EXPECT_EQ(ReadRelation(*IndividualSet, Relation::Children), QStringList{text});
    EXPECT_EQ(ReadParents(*IndividualSet), (QStringList{text, QString()}));

    const QStringList names = GetAllNames();
    EXPECT_EQ(names.count(text), 1);
    EXPECT_EQ(names.indexOf(text), static_cast<int>(std::size(Decoys)));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddTexts, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<OddText>& param) {
                             return std::string(param.param.label);
                         });

} // namespace
