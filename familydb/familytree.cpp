/*
 * Builds a family tree around one centre by following names from record to record through a single
 * recordset. Each record is copied into a Found, which pairs the person with the names of the
 * relatives still to be followed; readFrom then places the people in the tree: ancestors first,
 * then spouses, then children and grandchildren. Every find moves the shared recordset, so
 * whatever is needed of a record has to be copied out before the next one. Contradictions between
 * records are noted as sentences on the person whose box shows them, and a relative who would
 * close a loop is noted but not followed.
 */
#include "familytree.h"

#include "calendar.h"
#include "relations.h"

namespace
{

// Nothing for a Null field, and nothing for a text that ParseDate gives no date for.
std::optional<int> yearOf(const FieldValue& value)
{
    if (!value) return std::nullopt;
    const std::optional<QDate> date = ParseDate(*value);
    if (!date) return std::nullopt;
    return date->year();
}

QString namesJoined(const QStringList& names)
{
    // A list can hold an empty name in place of an unnamed parent: an empty first name and "Anna"
    // give "Anna", without a stray "and".
    QStringList given;
    for (const QString& name : names)
        if (!name.isEmpty()) given << name;
    return given.join(QStringLiteral(" and "));
}

QString ownRelative(const QString& name, const QString& role)
{
    return QStringLiteral("%1's record names %1 as their own %2.").arg(name, role);
}

// A relative who is already on the line between them and the centre: drawing it would never end.
QString loopingRelative(const QString& name, const QString& relative, const QString& role,
                        const QString& already)
{
    return QStringLiteral("%1's record names %2 as %3, who is also %4 of %1.")
        .arg(name, relative, role, already);
}

} // namespace

// The relations are names only, as the record holds them; periods runs parallel to spouses, empty
// names included.
struct FamilyTreeReader::Found {
    TreePerson person;
    QStringList parents;
    QStringList spouses;
    QStringList children;
    QStringList periods;
};

FamilyTreeReader::FamilyTreeReader(Database& db) : m_set(db.OpenRecordset()) {}

FamilyTreeReader::~FamilyTreeReader() = default;

FamilyTreeReader::Found FamilyTreeReader::current()
{
    Found found;
    TreePerson& p = found.person;
    p.name = m_set->Value(NameField).value_or(QString());
    p.hasRecord = true;
    p.sex = m_set->Value(SexField);
    p.birthYear = yearOf(m_set->Value(BirthDayField));
    p.deathYear = yearOf(m_set->Value(DeathDayField));
    found.parents = ReadParents(*m_set);
    found.spouses = ReadRelation(*m_set, Relation::Spouses);
    found.children = ReadRelation(*m_set, Relation::Children);
    // The number of spouses is passed along because readFrom takes periods[i] for the spouse at i.
    found.periods = ReadPeriods(*m_set, static_cast<int>(found.spouses.size()));
    return found;
}

FamilyTreeReader::Found FamilyTreeReader::find(const QString& name)
{
    m_set->FindFirst(name);
    if (m_set->NoMatch()) {
        // Only the name is filled in: hasRecord stays false and the relation lists stay empty, so
        // the tree ends at this person by itself.
        Found missing;
        missing.person.name = name;
        return missing;
    }
    return current();
}

FamilyTree FamilyTreeReader::read(BookmarkValue centre)
{
    // The bookmark picks this very record even when others bear the same name; the relatives are
    // still looked up by name.
    m_set->SetBookmark(centre);
    return readFrom(current());
}

FamilyTree FamilyTreeReader::read(const QString& centre)
{
    return readFrom(find(centre));
}

FamilyTree FamilyTreeReader::readFrom(Found centre)
{
    FamilyTree tree;
    std::array<QStringList, FamilyTree::AncestorSlots> parentsOf;
    // Copied before the person is moved into the tree, since the checks on spouses and children
    // below still need the name.
    const QString centreName = centre.person.name;
    parentsOf[1] = centre.parents;
    tree.ancestors[1] = std::move(centre.person);

    // Ancestors, generation by generation; the names on the way down to the centre are the ones a
    // parent must not be.
    QStringList ancestorNames;
    // Only slots 1 to 7 have parents inside the array: 7 leads to 14 and 15, and 8 to 15 are not
    // followed further. A parent's slot is higher than the child's, so rising order fills each
    // slot before its turn comes.
    for (int n = 1; n < FamilyTree::AncestorSlots / 2; ++n) {
        if (!tree.ancestors[n]) continue;
        TreePerson& child = *tree.ancestors[n];
        const QStringList& parents = parentsOf[n];
        for (int side = 0; side < parents.size(); ++side) {
            const QString& name = parents[side];
            if (name.isEmpty()) continue;
            const QString role = side == 0 ? QStringLiteral("father") : QStringLiteral("mother");
            if (name == child.name) {
                child.disagreements << ownRelative(child.name, role);
                continue;
            }
            bool loops = false;
            // Halving a slot number steps down to the child: for n = 5 this compares slots 2 and
            // 1. Those are filled, as a slot is filled only from an occupied one below it. Slot n
            // itself was compared above.
            for (int below = n / 2; below >= 1 && !loops; below /= 2)
                loops = tree.ancestors[below]->name == name;
            if (loops) {
                child.disagreements << loopingRelative(child.name, name, role,
                                                       QStringLiteral("a descendant"));
                continue;
            }
            Found parent = find(name);
            // A name without a record has empty lists, which would otherwise read as a
            // disagreement.
            if (parent.person.hasRecord) {
                if (!parent.children.contains(child.name))
                    parent.person.disagreements
                        << QStringLiteral("%1's record does not list %2 among the children.")
                               .arg(name, child.name);
                // Only the opposite sex is reported; a Null or any other value passes without
                // remark.
                const QString otherSex = side == 0 ? QStringLiteral("Female") : QStringLiteral("Male");
                if (parent.person.sex == otherSex)
                    parent.person.disagreements
                        << QStringLiteral("%1 is named as %2's %3 but recorded as %4.")
                               .arg(name, child.name, role, otherSex);
            }
            // The mother (side 1) of slot 3 goes to slot 7. Her own parents are kept under the
            // same number for when the loop reaches it.
            const int slot = 2 * n + side;
            parentsOf[slot] = parent.parents;
            // Gathered over both the father's and the mother's lines, for the check on children
            // further down.
            ancestorNames << name;
            tree.ancestors[slot] = std::move(parent.person);
        }
    }

    TreePerson& me = *tree.ancestors[1];
    for (int i = 0; i < centre.spouses.size(); ++i) {
        const QString& name = centre.spouses[i];
        if (name.isEmpty()) continue;
        if (name == centreName) {
            me.disagreements << ownRelative(centreName, QStringLiteral("spouse"));
            continue;
        }
        Found spouse = find(name);
        if (spouse.person.hasRecord && !spouse.spouses.contains(centreName))
            spouse.person.disagreements
                << QStringLiteral("%1's record does not list %2 among the spouses.").arg(name, centreName);
        // The period is taken by the index in the record, not by the place in tree.spouses: if the
        // first name is empty, the second spouse lands at 0 but keeps period 1.
        tree.spouses.push_back({std::move(spouse.person), centre.periods[i]});
    }

    // A child is read as its parent's record says; the child's own record may name other parents.
    const auto readChild = [this](TreePerson& parent, const QString& name, const QStringList& ancestors,
                                  QStringList* otherParents) -> std::optional<Found> {
        // Nullopt means that nobody is to be drawn; where a name is refused as a loop, the reason
        // is left on the parent.
        if (name.isEmpty()) return std::nullopt;
        if (name == parent.name) {
            parent.disagreements << ownRelative(parent.name, QStringLiteral("child"));
            return std::nullopt;
        }
        // The caller's list has to hold everyone above the parent, as only the parent's own name
        // is compared separately.
        if (ancestors.contains(name)) {
            parent.disagreements << loopingRelative(parent.name, name, QStringLiteral("a child"),
                                                    QStringLiteral("an ancestor"));
            return std::nullopt;
        }
        Found child = find(name);
        if (child.person.hasRecord) {
            // otherParents is filled only when the child's record names this parent too; otherwise
            // the caller's list stays empty.
            if (child.parents.isEmpty())
                child.person.disagreements << QStringLiteral("%1's record names no parents.").arg(name);
            else if (!child.parents.contains(parent.name))
                child.person.disagreements << QStringLiteral("%1's record names other parents: %2.")
                                                  .arg(name, namesJoined(child.parents));
            else if (otherParents)
                *otherParents = child.parents;
        }
        return child;
    };

    QStringList aboveChildren = ancestorNames;
    aboveChildren << centreName;
    for (const QString& name : centre.children) {
        QStringList parents;
        std::optional<Found> child = readChild(me, name, aboveChildren, &parents);
        if (!child) continue;
        TreeChild entry;
        parents.removeOne(centreName);
        // The first spouse named by the child's record wins. With an empty list, from a missing or
        // disagreeing record, otherParent stays -1.
        for (int s = 0; s < static_cast<int>(tree.spouses.size()) && entry.otherParent < 0; ++s)
            if (parents.contains(tree.spouses[s].person.name)) entry.otherParent = s;
        QStringList aboveGrandchildren = aboveChildren;
        aboveGrandchildren << name;
        for (const QString& grandName : child->children) {
            // Notes about a grandchild's loop go onto child->person, so the child may be moved
            // into the entry only after this loop. Grandchildren's own children are not followed,
            // which ends the descent.
            std::optional<Found> grandchild =
                readChild(child->person, grandName, aboveGrandchildren, nullptr);
            if (grandchild) entry.children.push_back(std::move(grandchild->person));
        }
        entry.person = std::move(child->person);
        tree.children.push_back(std::move(entry));
    }
    return tree;
}
