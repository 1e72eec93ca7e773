// Odd texts through the family-file layer: stored and read back exactly in every kind of text field,
// found by name only as themselves -- never through a wildcard, a case or normalisation match -- and
// listed among the names.
#include "family.h"
#include "familyfile.h"
#include "oddtexts.h"
#include "relations.h"

#include <gtest/gtest.h>

namespace
{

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
    for (const QString& decoy : OddTextDecoys)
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
    EXPECT_EQ(names.indexOf(text), static_cast<int>(std::size(OddTextDecoys)));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddTexts, testing::ValuesIn(OddTextCases),
                         [](const testing::TestParamInfo<OddText>& param) {
                             return std::string(param.param.label);
                         });

} // namespace
