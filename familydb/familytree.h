#pragma once

#include "recordset.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// One person of a family tree, as a box shows them.
struct TreePerson {
    QString name;
    // False for a name that a relation holds but no record bears.
    bool hasRecord = false;
    FieldValue sex;
    std::optional<int> birthYear;
    std::optional<int> deathYear;
    // Where this record and the records around it disagree, or a relation that would loop; one
    // sentence each.
    QStringList disagreements;
};

struct TreeSpouse {
    TreePerson person;
    // The period as the record view shows it.
    QString period;
};

struct TreeChild {
    TreePerson person;
    // The spouse of the centre whom the child's record names as the other parent, as an index into
    // FamilyTree::spouses; -1 when it names none of them.
    int otherParent = -1;
    std::vector<TreePerson> children;
};

// The centre with three generations of ancestors, the spouses, and two generations of descendants,
// each relation as the record that holds it says.
struct FamilyTree {
    static constexpr int AncestorSlots = 16;
    // Numbered as in a pedigree: 1 the centre, 2n the father and 2n+1 the mother of n, up to the
    // great-grandparents (8 to 15). Empty where no record names one.
    std::array<std::optional<TreePerson>, AncestorSlots> ancestors;
    std::vector<TreeSpouse> spouses;
    std::vector<TreeChild> children;

    const TreePerson& centre() const { return *ancestors[1]; }
};

// Reads trees through a recordset of its own, so the main window's current record stays where it is.
// Every person costs one indexed find by name.
class FamilyTreeReader
{
public:
    explicit FamilyTreeReader(Database& db);
    ~FamilyTreeReader();
    FamilyTreeReader(const FamilyTreeReader&) = delete;
    FamilyTreeReader& operator=(const FamilyTreeReader&) = delete;

    // The tree of the record with this bookmark.
    FamilyTree read(BookmarkValue centre);
    // The tree of the first record of this name, or of the bare name when no record bears it.
    FamilyTree read(const QString& centre);

private:
    struct Found;
    Found find(const QString& name);
    Found current();
    FamilyTree readFrom(Found centre);

    std::unique_ptr<Recordset> m_set;
};
