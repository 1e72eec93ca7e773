/*
 * Writes a small family to a database file, opens it and checks how RelationshipFinder words the
 * link between two named people. The closest link is tested pair by pair from a table; further
 * tests read its path of names, the list of all distinct paths and the notes in choices().
 * Whatever a test adds or changes goes into the file before it makes its finder, and choices() is
 * read after closest(), whose search the notes describe.
 */
#include "fixture.h"
#include "relationship.h"

#include <ostream>

namespace
{

// Three generations from Adam and Eve, a half-brother, a stepdaughter, in-laws, a man recorded as his
// own grandfather and a man with no relatives at all.
class RelatedFamily : public FamilyTest
{
protected:
    void SetUp() override
    {
        const QString male = QStringLiteral("Male");
        const QString female = QStringLiteral("Female");
        // An empty parent name leaves that member of Person as it was built instead of assigning
        // an empty text. Hal, for example, gets the father Ed and no mother.
        const auto person = [&](const char* name, const QString& sex, const char* father, const char* mother,
                                QStringList spouses = {}) {
            Person p{QString::fromUtf8(name), sex};
            if (*father) p.father = QString::fromUtf8(father);
            if (*mother) p.mother = QString::fromUtf8(mother);
            p.spouses = spouses;
            file.addPerson(p);
        };
        // Dan is Zoe's son while Bob and Carol are Eve's, so he shares only Adam with them; the
        // half-brother and half-uncle answers rest on this.
        person("Adam", male, "", "", {"Eve", "Zoe"});
        person("Eve", female, "", "", {"Adam"});
        person("Zoe", female, "", "", {"Adam"});
        person("Bob", male, "Adam", "Eve", {"Betty"});
        person("Carol", female, "Adam", "Eve", {"Chris"});
        person("Dan", male, "Adam", "Zoe");
        person("Betty", female, "", "", {"Bob"});
        person("Chris", male, "", "", {"Carol"});
        // Betty is the one parent of Kim who has a record, so Kim reaches Bob only through her
        // mother's marriage.
        person("Kim", female, "Unknown", "Betty");
        person("Ed", male, "Bob", "Betty");
        person("Fay", female, "Bob", "Betty");
        person("Gus", male, "Chris", "Carol");
        // Hal and Ivy have only a father recorded, yet both lines reach Adam in three steps: Hal,
        // Ed, Bob, Adam and Ivy, Gus, Carol, Adam.
        person("Hal", male, "Ed", "");
        person("Ivy", female, "Gus", "");
        // Following fathers upward from either of these two never runs out of parents, so a search
        // without a limit or a record of visited people would not end.
        person("Lou", male, "Mo", "");
        person("Mo", male, "Lou", "");
        person("Zed", male, "", "");
        open();
    }
};

struct Pair {
    const char* first;
    const char* second;
    const char* answer;
    // GoogleTest finds this by argument lookup and prints the two names for a failing case instead
    // of the raw bytes of three pointers.
    friend void PrintTo(const Pair& p, std::ostream* out) { *out << p.first << " and " << p.second; }
};

class HowRelated : public RelatedFamily, public testing::WithParamInterface<Pair>
{
};

TEST_P(HowRelated, GivesTheClosestRelationshipInWords)
{
    RelationshipFinder finder(*FamilyDb);
    const Relationship r =
        finder.closest(QString::fromUtf8(GetParam().first), QString::fromUtf8(GetParam().second));
    EXPECT_EQ(r.sentence, QString::fromUtf8(GetParam().answer));
    // People who are not related may give an empty path, which has no ends to compare. A path that
    // is there has to run from the first name to the second, not the other way.
    if (!r.path.isEmpty()) {
        EXPECT_EQ(r.path.front(), QString::fromUtf8(GetParam().first));
        EXPECT_EQ(r.path.back(), QString::fromUtf8(GetParam().second));
    }
    // No name is used twice in this family, so no choice between records may be reported, not even
    // for a name without a record.
    EXPECT_TRUE(finder.choices().isEmpty());
}

// The sentence says what the first person is to the second, so swapping a pair changes the answer.
// Cousins follow from the steps up to the shared ancestor: Hal is three below Adam and Gus two, so
// the shorter line less one gives first cousin and the difference of one gives once removed.
INSTANTIATE_TEST_SUITE_P(
    KnownAnswers, HowRelated,
    testing::Values(
        Pair{"Adam", "Bob", "Adam is Bob's father."}, Pair{"Fay", "Eve", "Fay is Eve's granddaughter."},
        Pair{"Adam", "Ed", "Adam is Ed's grandfather."},
        Pair{"Eve", "Hal", "Eve is Hal's great-grandmother."}, Pair{"Carol", "Ed", "Carol is Ed's aunt."},
        Pair{"Hal", "Carol", "Hal is Carol's great-nephew."}, Pair{"Bob", "Carol", "Bob is Carol's brother."},
        Pair{"Ed", "Gus", "Ed is Gus's first cousin."},
        Pair{"Hal", "Gus", "Hal is Gus's first cousin once removed."},
        Pair{"Hal", "Ivy", "Hal is Ivy's second cousin."}, Pair{"Dan", "Bob", "Dan is Bob's half-brother."},
        Pair{"Dan", "Ed", "Dan is Ed's half-uncle."}, Pair{"Kim", "Bob", "Kim is Bob's stepdaughter."},
        Pair{"Bob", "Kim", "Bob is Kim's stepfather."},
        Pair{"Chris", "Bob", "Chris is Bob's brother-in-law."},
        Pair{"Betty", "Carol", "Betty is Carol's sister-in-law."},
        Pair{"Eve", "Betty", "Eve is Betty's mother-in-law."},
        Pair{"Betty", "Adam", "Betty is Adam's daughter-in-law."},
        Pair{"Bob", "Betty", "Bob is Betty's husband."},
        Pair{"Chris", "Ed", "Chris is Ed's uncle by marriage."},
        Pair{"Bob", "Bob", "Bob and Bob are the same individual."},
        Pair{"Adam", "Zed", "Adam and Zed are not related as far as this family knows."},
        // "Unknown" is nobody: Kim and Dan share no father through it.
        Pair{"Kim", "Dan", "Kim and Dan are not related as far as this family knows."},
        // A loop: Lou is Mo's father and Mo is Lou's.
        Pair{"Lou", "Mo", "Lou is Mo's father."},
        Pair{"Lou", "Zed", "Lou and Zed are not related as far as this family knows."},
        Pair{"Nobody", "Adam", "Nobody and Adam are not related as far as this family knows."}));

TEST_F(RelatedFamily, ShowsThePathThroughTheFamily)
{
    RelationshipFinder finder(*FamilyDb);
    // Eve links the two just as closely; the expected path names Adam.
    EXPECT_EQ(finder.closest(QStringLiteral("Hal"), QStringLiteral("Ivy")).path,
              QStringList({"Hal", "Ed", "Bob", "Adam", "Carol", "Gus", "Ivy"}));
    EXPECT_EQ(finder.closest(QStringLiteral("Kim"), QStringLiteral("Bob")).path,
              QStringList({"Kim", "Betty", "Bob"}));
}

TEST_F(RelatedFamily, ShowAllListsEachDistinctPathClosestFirst)
{
    RelationshipFinder finder(*FamilyDb);
    // Ed and Fay: full siblings (one path, not one per parent) and nothing else.
    const std::vector<Relationship> siblings = finder.all(QStringLiteral("Ed"), QStringLiteral("Fay"));
    ASSERT_EQ(siblings.size(), 1u);
    EXPECT_EQ(siblings[0].sentence, QStringLiteral("Ed is Fay's brother."));
    EXPECT_TRUE(siblings[0].blood);
    // Bob and Betty's son Ed: his father by blood and his mother's husband.
    const std::vector<Relationship> father = finder.all(QStringLiteral("Bob"), QStringLiteral("Ed"));
    ASSERT_EQ(father.size(), 1u);
    EXPECT_EQ(father[0].sentence, QStringLiteral("Bob is Ed's father."));
    // Betty to Bob's sister Carol's son: only by marriage, through her husband.
    const std::vector<Relationship> gus = finder.all(QStringLiteral("Betty"), QStringLiteral("Gus"));
    // Bob and Carol share both Adam and Eve, but that must not double the path.
    ASSERT_EQ(gus.size(), 1u);
    EXPECT_FALSE(gus[0].blood);
    EXPECT_EQ(gus[0].sentence, QStringLiteral("Betty is Gus's aunt by marriage."));
    EXPECT_EQ(gus[0].path, QStringList({"Betty", "Bob", "Adam", "Carol", "Gus"}));
    // Lou and Mo, each the other's father: both paths, each finished.
    EXPECT_EQ(finder.all(QStringLiteral("Lou"), QStringLiteral("Mo")).size(), 2u);
}

TEST_F(RelatedFamily, CousinsWhoMarriedAreRelatedBothWays)
{
    // The marriage is entered on both records, as the fixture does for its other couples.
    file.exec(QStringLiteral("UPDATE Individual SET Spouse1 = 'Gus' WHERE Name = 'Fay'"));
    file.exec(QStringLiteral("UPDATE Individual SET Spouse1 = 'Fay' WHERE Name = 'Gus'"));
    RelationshipFinder finder(*FamilyDb);
    const std::vector<Relationship> all = finder.all(QStringLiteral("Fay"), QStringLiteral("Gus"));
    // The marriage may open further paths, so only the two closest are fixed: one step as wife,
    // then four steps as cousin through Bob, Adam and Carol.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].sentence, QStringLiteral("Fay is Gus's wife."));
    EXPECT_EQ(all[1].sentence, QStringLiteral("Fay is Gus's first cousin."));
}

TEST_F(RelatedFamily, SaysWhereATwiceUsedNameWasTakenAsItsFirstRecord)
{
    // This second Bob is a son of Zed. Were he followed from Ed, the line would lead to Zed and
    // never to Adam.
    file.addPerson(Person{QStringLiteral("Bob"), QStringLiteral("Male"), {}, {}, QStringLiteral("Zed")});
    RelationshipFinder finder(*FamilyDb);
    EXPECT_EQ(finder.closest(QStringLiteral("Ed"), QStringLiteral("Adam")).sentence,
              QStringLiteral("Ed is Adam's grandson."));
    EXPECT_EQ(finder.choices(), QStringList{"Two or more records are named Bob; the first was followed."});
}

TEST_F(RelatedFamily, EndsAtTenGenerations)
{
    // A line of twelve below Zed: ten generations are followed, eleven are too many.
    QString parent = QStringLiteral("Zed");
    // Twelve are added so that Line11 is not the end of the line: it exists and has a child, and
    // only the distance keeps it from being found.
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("Line%1").arg(i);
        file.addPerson(Person{name, QStringLiteral("Male"), {}, {}, parent});
        parent = name;
    }
    RelationshipFinder finder(*FamilyDb);
    // Two generations make a grandfather and each further one adds a great, so ten give the 8th.
    EXPECT_EQ(finder.closest(QStringLiteral("Zed"), QStringLiteral("Line10")).sentence,
              QStringLiteral("Zed is Line10's 8th great-grandfather."));
    EXPECT_EQ(finder.closest(QStringLiteral("Zed"), QStringLiteral("Line11")).sentence,
              QStringLiteral("Zed and Line11 are not related as far as this family knows."));
}

} // namespace
