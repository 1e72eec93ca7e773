#pragma once

#include "errors.h"
#include "recordset.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// A typed name as it is stored: every run of blanks inside it one blank, none leading or trailing, so
// that "John  Calder" and "John Calder " are the John Calder whom the records name.
QString TidyName(const QString& typed);

// One person of the family form. Dates are texts as typed or shown ("mm/dd/yyyy", ISO, or empty); an
// empty text stands for nothing given, never for a value to write.
struct FormPerson {
    QString name;
    QString sex;
    QString birthDate;
    QString birthPlace;
    QString deathDate;
    QString deathPlace;
};

// One couple and their children as the family form holds them: partners[0] is each child's father,
// partners[1] its mother.
struct FamilyForm {
    static constexpr int MaxChildren = 15;
    std::array<FormPerson, 2> partners;
    QString marriageStart;
    QString marriageEnd;
    std::vector<FormPerson> children;
};

// The couple's family as the records hold it: each partner's fields, the period of their marriage, and
// the children that either lists whose record names the couple as parents or whom both list. A name
// without a record comes back with the name alone; with either name empty, the partners only.
FamilyForm ReadFamilyForm(Database& db, const QString& first, const QString& second);
// The fields of the first record of this name; the name alone when none bears it.
FormPerson ReadFormPerson(Database& db, const QString& name);

// The family a command on an individual opens the form on. As a partner (adding a spouse, or from the
// Family menu): the individual as the mother when her record says Female, else as the father, the other
// partner empty. With a spouse (adding a child): the couple with the first spouse the record lists, and
// their family; as a partner when it lists none. As a child (adding a parent, a brother or sister): the
// couple the record names as parents and their family, the individual among the children.
enum class FormStart { Partner, WithSpouse, Child };
FamilyForm StartFamilyForm(Database& db, const QString& individual, FormStart start);

// What writing the form would do. Refusals (a date that is no date, a name twice, a full slot list)
// stop the write; differing values are those where the file holds another value than the form (another
// birth date, another father), which writing keeps as the file holds them.
struct FamilyPlan {
    QStringList refusals;
    QStringList differing;
    int added = 0;   // records made for new names
    int changed = 0; // records that already were and change
};
FamilyPlan PlanFamilyForm(Database& db, const FamilyForm& form);

// Writing met a refusal that planning had not: the file changed in between. Nothing was written.
class FamilyFormRefused : public EngineError
{
public:
    explicit FamilyFormRefused(const QString& description) : EngineError(description) {}
};

// Writes the form in one transaction, as one step of the history named "Family of A and B": a record
// for each new name; the partners as each other's spouses with the period on both sides; each child's
// Father and Mother; the children in both partners' child lists and as each other's brothers and
// sisters; the fields of records that did not hold them. A value that differs is kept as the file holds
// it, and a child whose record names other parents is left out of the family. Throws FamilyFormRefused
// when the plan has refusals. The plan as written.
FamilyPlan WriteFamilyForm(Database& db, const FamilyForm& form);
