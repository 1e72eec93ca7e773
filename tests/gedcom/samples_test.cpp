/*
 * Imports sample GEDCOM files and checks each against figures listed in its SampleCase. The
 * records are first compared in memory: the report's counts, the parents of one named individual
 * and the opening of the report text. The same records are then written to a family file, whose
 * row count must match the number of individuals.
 */
#include "familyfile.h"
#include "familyinmemory.h"
#include "gedcomfixture.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct SampleCase {
    const char* file;
    long long individuals, families;
    size_t renamed, inexact;
    // One individual and the parents the file gives it.
    const char* name;
    const char* father;
    const char* mother;
};

// GoogleTest picks this up by overload when it prints a parameter, so a failure names the sample
// file instead of dumping the struct's bytes.
void PrintTo(const SampleCase& c, std::ostream* os)
{
    *os << c.file;
}

class SampleTest : public testing::TestWithParam<SampleCase>
{
};

TEST_P(SampleTest, ImportsWithACorrectReport)
{
    const SampleCase& c = GetParam();
    const ImportResult result = ImportGedcom(Sample(QString::fromLatin1(c.file)));
    EXPECT_EQ(result.report.individuals, c.individuals);
    EXPECT_EQ(static_cast<long long>(result.records.size()), c.individuals);
    EXPECT_EQ(result.report.families, c.families);
    EXPECT_EQ(result.report.renamed.size(), c.renamed);
    EXPECT_EQ(result.report.inexact.size(), c.inexact);
    // Read as UTF-8 because names such as "Charlotte Brontë" hold letters that Latin-1 decoding
    // would turn into two characters each.
    const IndividualRecord& r = Named(result, QString::fromUtf8(c.name));
    EXPECT_EQ(r.father, QString::fromUtf8(c.father));
    EXPECT_EQ(r.mother, QString::fromUtf8(c.mother));
    const QString text = result.report.importText(QStringLiteral("in.ged"), QStringLiteral("out.mdb"));
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Imported %1 individuals and %2 families from in.ged into out.mdb.\n")
                            .arg(c.individuals)
                            .arg(c.families)));

    FamilyFile file;
    WriteFamilyFile(file.path(), result.records);
    EXPECT_EQ(file.count(), c.individuals);
}

INSTANTIATE_TEST_SUITE_P(
    Gedcom, SampleTest,
    testing::Values(
        SampleCase{"basic.ged", 5, 2, 0, 2, "Penny Newton", "Wayne Newton", "France Smith"},
        SampleCase{"bronte.ged", 14, 4, 0, 9, "Charlotte Brontë", "Patrick Brontë", "Maria Branwell"},
        SampleCase{"shakespeare.ged", 31, 11, 4, 53, "William Shakespeare", "John Shakespeare", "Mary Arden"},
        SampleCase{"bach.ged", 33, 14, 1, 55, "Johann Sebastian Bach", "Johann Ambrosius Bach",
                   "Maria Elisabetha Lämmerhirt"},
        SampleCase{"kennedy.ged", 208, 75, 4, 69, "John Fitzgerald KENNEDY", "Joseph Patrick Kennedy",
                   "Rose Elizabeth Fitzgerald"}),
    [](const auto& p) {
        // GoogleTest allows no dot in a test name, so "basic.ged" becomes "basic".
        return QString::fromLatin1(p.param.file).section(QLatin1Char('.'), 0, 0).toStdString();
    });

} // namespace
