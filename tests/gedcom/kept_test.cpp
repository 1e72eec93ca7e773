/*
 * Checks that a GEDCOM import followed by an export gives back what the import kept, also when
 * records were edited in between. Each row of a table holds a fixture, an edit and the text the
 * export must and must not contain, and one parameterized test takes every row through import,
 * edit and export in that order. Matching is on pieces of the exported bytes, not on the whole
 * file, so a row pins down just the lines it is about. A row also settles whether the export's
 * report has to mention something or has to be free of losses. A separate test looks at a remark
 * straight after import.
 */
#include "exporter.h"
#include "gedcomfixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

// Returns a reference into result.records, so assigning through it edits the import that is
// exported next. The first record of that name wins. A name that is not found throws, so a
// misspelled one fails the test instead of silently changing nothing.
IndividualRecord& named(ImportResult& result, const char* name)
{
    for (IndividualRecord& r : result.records) {
        if (r.name == QLatin1String(name)) return r;
    }
    throw std::runtime_error("no record of that name");
}

// Lines of GEDCOM, one after the other in the export.
QByteArray lines(std::initializer_list<const char*> each)
{
    QByteArray joined;
    // The last line gets its line end too, which makes a match stop at the end of a line: "1 NAME
    // Amos /Tilbury/" is not found in "1 NAME Amos /Tilbury/ Jr.".
    for (const char* line : each)
        joined += QByteArray(line) + "\r\n";
    return joined;
}

// What an import kept goes back where it came from, and what the user changed in the window wins.
struct KeptCase {
    const char* label;
    // Runs on a fresh import for each case, so no edit reaches another case.
    std::function<void(ImportResult&)> change;
    // The lines within one entry must follow each other directly; the entries may lie anywhere in
    // the export and in any order.
    std::vector<QByteArray> written;
    // Raw pieces that may run across a line end to rule out one place only: "ABT 1850\r\n2 PLAC"
    // forbids the old date under the birth, while the note "Born: ABT 1850" may stay.
    std::vector<QByteArray> notWritten;
    // Null demands that the report lists nothing as not carried; a text only has to occur
    // somewhere in the report.
    const char* reported = nullptr;
    // The rows are filled by position, so one that names another fixture must also give reported,
    // if only as nullptr.
    const char* fixture = "kept.ged";
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of KeptCase; without
// it a failure would show the parameter as bytes.
void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.label;
}

class KeptTest : public testing::TestWithParam<KeptCase>
{
};

TEST_P(KeptTest, ExportWritesBackWhatWasKept)
{
    ImportResult imported = ImportGedcom(Sample(QString::fromLatin1(GetParam().fixture)));
    GetParam().change(imported);
    // The date is passed in fixed, so the outcome does not hang on the day of the run.
    const ExportResult exported = ExportGedcom(imported, QDate(2026, 1, 2));
    for (const QByteArray& text : GetParam().written)
        EXPECT_TRUE(exported.gedcom.contains(text)) << text.toStdString() << "\nin\n"
                                                    << exported.gedcom.toStdString();
    for (const QByteArray& text : GetParam().notWritten)
        EXPECT_FALSE(exported.gedcom.contains(text)) << text.toStdString() << "\nin\n"
                                                     << exported.gedcom.toStdString();
    const QString report = exported.report.exportText({}, {});
    if (GetParam().reported)
        EXPECT_TRUE(report.contains(QString::fromUtf8(GetParam().reported))) << report.toStdString();
    else
        EXPECT_TRUE(exported.report.notCarried.empty()) << report.toStdString();
}

const KeptCase Cases[] = {
    {"unchanged",
     [](ImportResult&) {},
     {lines({"0 @P1@ INDI", "1 NAME Amos /Tilbury/ Jr.", "1 SEX M", "1 BIRT", "2 DATE ABT 1850",
             "2 PLAC Eastwick", "2 SOUR @S1@", "3 PAGE folio 12", "1 OCCU Wheelwright", "1 BURI",
             "2 PLAC Eastwick churchyard", "1 NOTE @N1@", "1 NOTE Born: ABT 1850", "1 FAMS @F1@"}),
      lines({"0 @F1@ FAM", "1 HUSB @P1@", "1 WIFE @P2@", "1 MARR", "2 DATE 12 JUN 1874", "2 PLAC Eastwick",
             "1 DIV N", "1 CHIL @P3@"}),
      lines({"0 @S1@ SOUR", "1 TITL Parish register of Eastwick"}),
      lines({"0 @N1@ NOTE A shared note", "1 CONT on two lines"}),
      // Two families of one mother with no partner stay two.
      lines({"0 @F2@ FAM", "1 WIFE @P4@", "1 CHIL @P5@"}),
      lines({"0 @F3@ FAM", "1 WIFE @P4@", "1 CHIL @P6@"})},
     {"NOTE A shared note\r\n2 CONT", "CONT Born: ABT 1850"}},
    {"typedBirthDate",
     [](ImportResult& r) { named(r, "Amos Tilbury Jr.").birthDay = QStringLiteral("1850-05-04"); },
     {lines({"1 BIRT", "2 DATE 4 MAY 1850", "2 PLAC Eastwick", "2 SOUR @S1@"})},
     {"ABT 1850\r\n2 PLAC"}},
    {"clearedBirthDate",
     [](ImportResult& r) { named(r, "Clara Voss").birthDay.reset(); },
     {lines({"1 SEX F", "1 BIRT", "1 FAMS @F1@"})},
     {"7 MAR 1852"}},
    {"changedPlace",
     [](ImportResult& r) { named(r, "Amos Tilbury Jr.").bornPlace = QStringLiteral("Westwick"); },
     {lines({"2 DATE ABT 1850", "2 PLAC Westwick", "2 SOUR @S1@"})},
     {"2 PLAC Eastwick\r\n2 SOUR"}},
    {"changedMarriageDate",
     [](ImportResult& r) {
         // The marriage is entered on both spouses' records, so both get the new date; the place
         // and DIV N of the family have to survive the change.
         named(r, "Amos Tilbury Jr.").spouses[0].start = QStringLiteral("1875-01-09");
         named(r, "Clara Voss").spouses[0].start = QStringLiteral("1875-01-09");
     },
     {lines({"1 MARR", "2 DATE 9 JAN 1875", "2 PLAC Eastwick", "1 DIV N"})},
     {"12 JUN 1874"}},
    // The notes whose text the remark still holds stay as they were, a shared one shared.
    {"editedRemark",
     [](ImportResult& r) { *named(r, "Amos Tilbury Jr.").remark += QStringLiteral("\nMended carts"); },
     {lines({"1 NOTE @N1@", "1 NOTE Born: ABT 1850", "1 NOTE Mended carts"})},
     {"1 NOTE A shared note"}},
    {"sharedNoteChanged",
     [](ImportResult& r) {
         // Each line of the new remark is expected as a note of its own, while the shared record
         // @N1@ keeps its text for the other person who points at it.
         named(r, "Hilding Kvarn").remark = QStringLiteral("Served at the mill.\nKept the accounts.");
     },
     {lines({"1 SEX M", "1 NOTE Served at the mill.", "1 NOTE Kept the accounts."}),
      lines({"0 @N1@ NOTE Both served at the mill at Kvarnby."}), lines({"1 SEX F", "1 NAME Signe /Mjöl/"})},
     {},
     nullptr,
     "notes.ged"},
    {"alsoKnownAsRemoved",
     [](ImportResult& r) { named(r, "Signe Kvarn").remark = QStringLiteral("Both served at the mill at Kvarnby."); },
     {lines({"1 SEX F", "1 NOTE @N1@"})},
     {"Mjöl"},
     nullptr,
     "notes.ged"},
    {"renamedKeepsWhatIsBelowTheName",
     [](ImportResult& r) { named(r, "Hilding Kvarn").name = QStringLiteral("Hilding Mjölnare"); },
     {lines({"1 NAME Hilding /Mjölnare/", "2 GIVN Hilding", "2 SURN Mjölnare", "2 NICK Hille",
             "2 SOUR @S1@", "2 NOTE Spelled so in the mill's books."})},
     {"2 SURN Kvarn"},
     "Hilding Mjölnare: the name was \"Hilding Kvarn\" when imported; SURN made to agree with it",
     "notes.ged"},
    {"renamed",
     [](ImportResult& r) {
         // As renaming in the window does: the record and every mention of it.
         named(r, "Amos Tilbury Jr.").name = QStringLiteral("Amos Tilbury");
         // Spouses and parents are held by name, so these mentions must change with the record;
         // the pointer @P1@ is expected to stay the same.
         named(r, "Clara Voss").spouses[0].name = QStringLiteral("Amos Tilbury");
         named(r, "Edith Tilbury").father = QStringLiteral("Amos Tilbury");
     },
     {lines({"0 @P1@ INDI", "1 NAME Amos /Tilbury/", "1 SEX M"}), lines({"0 @F1@ FAM", "1 HUSB @P1@"})},
     {"Jr."}},
    {"spouseRemoved",
     [](ImportResult& r) {
         // Both sides are emptied, so neither record still names the other as a spouse.
         named(r, "Amos Tilbury Jr.").spouses.clear();
         named(r, "Clara Voss").spouses.clear();
     },
     {lines({"0 @P2@ INDI", "1 NAME Clara /Voss/", "1 SEX F", "1 BIRT", "2 DATE 7 MAR 1852"})},
     // Still Edith's parents, without the marriage.
     {"DIV N", "2 PLAC Eastwick\r\n1", "1 MARR"},
     "Amos Tilbury Jr.: the family @F1@ kept from the GEDCOM import, with its marriage, was left out: Clara "
     "Voss is no longer a spouse"},
};

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Gedcom, KeptTest, testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.label); });

// A line the import adds to a remark is not added again when a note already says it, as the notes of an
// export without what was kept do; the line the note holds stays where it was.
TEST(GedcomKept, ARemarkLineANoteHoldsIsNotAddedAgain)
{
    const ImportResult result = ImportGedcom(Sample(QStringLiteral("kept.ged")));
    // "Born: ABT 1850" must appear once; had the import added its own line beside the note, it
    // would stand here twice.
    EXPECT_EQ(Named(result, QStringLiteral("Amos Tilbury Jr.")).remark,
              QStringLiteral("A shared note\non two lines\nBorn: ABT 1850"));
}

} // namespace
