/*
 * Works out what one person is to another and puts it into words, from the records of the
 * Individual table. A lookup by name feeds a breadth-first walk up through both parents; matching
 * two such walks at shared ancestors gives pairs of step counts, which become terms such as uncle
 * or cousin. Marriages are covered by running the same match from a spouse of either person.
 * Records and walks stay cached by name while the finder lives, so changed records need a new
 * finder. Cached values are returned by reference and may move when a cache grows, so callers copy
 * them.
 */
#include "relationship.h"

#include "recordlayout.h"
#include "recordset.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>

namespace
{

const QString UnknownPerson = QString::fromLatin1(UnknownRelativeName);

// The teens are tested first, on the last two digits: 111 leaves 11 and takes "th", though its
// last digit alone would give "st"; 21 does take "st".
const char* ordinalSuffix(int n)
{
    const int lastTwo = n % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return "th";
    switch (n % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

QString ordinal(int n)
{
    static const char* const words[] = {"first", "second",  "third",  "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth",  "tenth"};
    if (n >= 1 && n <= 10) return QString::fromLatin1(words[n - 1]);
    return QString::number(n) + QString::fromLatin1(ordinalSuffix(n));
}

// "great-" once, "great-great-" twice, then "3rd great-", "4th great-" …
QString greats(int count)
{
    // Zero is the plain case: a grandparent is 2 generations away and term passes 2 - 2.
    if (count <= 0) return {};
    if (count <= 2) return QStringLiteral("great-").repeated(count);
    return QString::number(count) + QString::fromLatin1(ordinalSuffix(count)) + QStringLiteral(" great-");
}

QString removed(int times)
{
    switch (times) {
    case 0:
        return {};
    case 1:
        return QStringLiteral(" once removed");
    case 2:
        return QStringLiteral(" twice removed");
    default:
        return QStringLiteral(" %1 times removed").arg(times);
    }
}

} // namespace

// Two paths up to one common ancestor that meet nowhere else.
struct RelationshipFinder::Blood {
    int up;   // generations from the first person to the ancestor
    int down; // generations from the second person to the ancestor
    bool half;
    QStringList path;
};

RelationshipFinder::RelationshipFinder(Database& db)
{
    const std::unique_ptr<Recordset> layout = db.OpenRecordset();
    // person reads by index and relies on this order: Sex 0, Father 1, Mother 2, spouse slots from
    // 3. The spouse columns are found by position, since a file may give them its own names.
    QString sql = QStringLiteral("SELECT Sex, Father, Mother");
    for (int slot = SpouseSlots.base; slot <= SpouseSlots.last; ++slot)
        sql += QStringLiteral(", ") + quoted(layout->FieldName(slot));
    // The lowest rowid is the record followed; a second row serves only to show that the name is
    // shared.
    sql += QStringLiteral(" FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 2");
    m_find = storage([&] { return std::make_unique<SQLite::Statement>(db.sql(), sql.toStdString()); });
}

// Defined here because the header only forward-declares SQLite::Statement, and unique_ptr needs
// the complete type to delete it.
RelationshipFinder::~RelationshipFinder() = default;

// Reads each name once. A name without a record gives a Person with no sex, parents or spouses,
// cached like the others, so a walk simply ends there. The reference holds only until the next
// insertion into m_people.
const RelationshipFinder::Person& RelationshipFinder::person(const QString& name)
{
    if (const auto found = m_people.constFind(name); found != m_people.constEnd()) return *found;
    Person p;
    storage([&] {
        // One statement serves every lookup, and SQLite refuses new bindings on a statement that
        // was stepped and not reset.
        m_find->reset();
        m_find->bind(1, name.toStdString());
        if (!m_find->executeStep()) return;
        const auto text = [this](int column) {
            const SQLite::Column c = m_find->getColumn(column);
            return c.isNull() ? QString() : QString::fromUtf8(c.getText(), c.getBytes()).trimmed();
        };
        const QString sex = text(0);
        p.male = sex.compare(QLatin1String("Male"), Qt::CaseInsensitive) == 0;
        p.female = sex.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0;
        // The placeholder for an unknown relative becomes an empty name; kept as a name, it would
        // look like an ancestor shared by everyone who has an unknown parent.
        const auto relative = [&](int column) {
            const QString n = text(column);
            return n == UnknownPerson ? QString() : n;
        };
        p.father = relative(1);
        p.mother = relative(2);
        for (int i = 0; i < SpouseSlots.capacity(); ++i)
            if (const QString s = relative(3 + i); !s.isEmpty() && !p.spouses.contains(s))
                p.spouses.append(s);
        // Reached only on the first lookup of a name, so the cache also keeps this message from
        // being repeated.
        if (m_find->executeStep())
            m_choices.append(
                QStringLiteral("Two or more records are named %1; the first was followed.").arg(name));
    });
    return *m_people.insert(name, std::move(p));
}

// Follows the child links from the ancestor's node down to node 0, whose link of -1 ends the loop;
// prepending turns the order round.
QStringList RelationshipFinder::chain(const Tree& tree, int node) const
{
    QStringList names;
    for (int at = node; at >= 0; at = tree[at].down)
        names.prepend(tree[at].name);
    return names; // from the person up to the ancestor
}

// The growing vector is its own queue, and nodes link by index because push_back may reallocate.
// Someone reached along two lines gets a node for each. With both parents known throughout, 10
// generations make 1 + 2 + 4 + ... + 1024 = 2047 nodes.
const RelationshipFinder::Tree& RelationshipFinder::tree(const QString& from)
{
    if (const auto found = m_trees.constFind(from); found != m_trees.constEnd()) return *found;
    Tree nodes{{from, -1, 0}};
    for (std::size_t at = 0; at < nodes.size(); ++at) {
        if (nodes[at].depth == Generations) continue;
        const Person p = person(nodes[at].name);
        for (const QString& parent : {p.father, p.mother}) {
            if (parent.isEmpty()) continue;
            // A person met again further up is a loop: that path ends here.
            bool onPath = false;
            for (int down = static_cast<int>(at); down >= 0 && !onPath; down = nodes[down].down)
                onPath = nodes[down].name == parent;
            if (!onPath) nodes.push_back({parent, static_cast<int>(at), nodes[at].depth + 1});
        }
    }
    return *m_trees.insert(from, std::move(nodes));
}

std::vector<RelationshipFinder::Blood> RelationshipFinder::blood(const QString& from, const QString& to)
{
    // Copied, because building the second tree may insert into m_trees and move the first.
    const Tree up = tree(from);
    const Tree down = tree(to);
    QHash<QString, std::vector<int>> byName;
    for (int n = 0; n < static_cast<int>(down.size()); ++n)
        byName[down[n].name].push_back(n);
    std::vector<Blood> found;
    // Node 0 takes part on both sides, so a direct ancestor is found as well, with 0 steps on one
    // side. A name may sit at several nodes, and each pairing is tried.
    for (int a = 0; a < static_cast<int>(up.size()); ++a) {
        const auto match = byName.constFind(up[a].name);
        if (match == byName.constEnd()) continue;
        const QStringList upChain = chain(up, a);
        for (const int b : *match) {
            const QStringList downChain = chain(down, b);
            // Paths that meet below the ancestor go through a closer one.
            const QStringList below = downChain.first(downChain.size() - 1);
            // For siblings Ann and Bob with father Dad and grandfather Gus, Dad is kept, but at
            // Gus both chains already contain Dad, so that pair is dropped.
            bool meet = false;
            for (qsizetype i = 0; i + 1 < upChain.size() && !meet; ++i)
                meet = below.contains(upChain[i]);
            if (meet) continue;
            bool half = false;
            // Only when each side has a child of the ancestor can the relation be a half one; in a
            // direct line there are no two children to compare.
            if (upChain.size() > 1 && downChain.size() > 1) {
                // Copies: a lookup may move what the cache holds.
                const Person left = person(upChain[upChain.size() - 2]);
                const Person right = person(below.last());
                // A parent recorded for one child and missing for the other counts as a
                // difference, while two missing ones count as equal. If neither child has a father
                // recorded, the mother's path is the one that stays.
                half = left.father != right.father || left.mother != right.mother;
                // Full relatives share both parents: they are told once, through the father.
                if (!half && !left.father.isEmpty() && up[a].name != left.father) continue;
            }
            // The ancestor already ends upChain, and below runs from the second person upward, so
            // it is added backwards: [Ann, Dad] with [Bob] gives Ann, Dad, Bob.
            QStringList path = upChain;
            for (qsizetype i = below.size() - 1; i >= 0; --i)
                path.append(below[i]);
            found.push_back({up[a].depth, down[b].depth, half, path});
        }
    }
    return found;
}

QString RelationshipFinder::sexed(const Person& who, const char* male, const char* female, const char* either)
{
    return QString::fromLatin1(who.male ? male : who.female ? female : either);
}

// Words what the first person is to the second; up 1 and down 3 make a great-uncle. Both counts
// must not be 0, which would read as a grandparent. For a marriage, who is still the first person,
// although the counts may start from the spouse.
QString RelationshipFinder::term(const Blood& b, const Person& who) const
{
    const QString half = b.half ? QStringLiteral("half-") : QString();
    if (b.up == 0) {
        if (b.down == 1) return sexed(who, "father", "mother", "parent");
        return greats(b.down - 2) + sexed(who, "grandfather", "grandmother", "grandparent");
    }
    if (b.down == 0) {
        if (b.up == 1) return sexed(who, "son", "daughter", "child");
        return greats(b.up - 2) + sexed(who, "grandson", "granddaughter", "grandchild");
    }
    if (b.up == 1 && b.down == 1) return half + sexed(who, "brother", "sister", "sibling");
    if (b.up == 1) return half + greats(b.down - 2) + sexed(who, "uncle", "aunt", "uncle or aunt");
    if (b.down == 1) return half + greats(b.up - 2) + sexed(who, "nephew", "niece", "nephew or niece");
    // The shorter side sets the degree and the difference the removal: up 4 and down 3 give 3 - 1,
    // a second cousin, once removed.
    return (b.half ? QStringLiteral("half ") : QString()) + ordinal(std::min(b.up, b.down) - 1) +
           QStringLiteral(" cousin") + removed(std::abs(b.up - b.down));
}

QString RelationshipFinder::sentence(const QString& first, const QString& second, const QString& term) const
{
    // One arg call with all three texts fills the places in a single pass, so a "%2" inside a name
    // is left alone.
    return QStringLiteral("%1 is %2's %3.").arg(first, second, term);
}

std::vector<Relationship> RelationshipFinder::all(const QString& first, const QString& second)
{
    std::vector<Relationship> found;
    if (first == second) {
        found.push_back(
            {QStringLiteral("%1 and %2 are the same individual.").arg(first, second), {first}, true, 0});
        return found;
    }
    const Person self = person(first);
    for (const Blood& b : blood(first, second))
        found.push_back({sentence(first, second, term(b, self)), b.path, true, b.up + b.down});
    const Person other = person(second);
    const bool parentOfSecond = other.father == first || other.mother == first;
    const bool childOfSecond = self.father == second || self.mother == second;
    // Through a spouse of the first, who is the second's relative, or of the second, whose relative the
    // first is. A step relation that is also the parent's own is no step relation.
    const auto throughMarriage = [&](const QString& spouse, bool firstsSpouse) {
        // The counts run from the first's spouse to the second, or from the first to the second's
        // spouse, so equal counts mean different things. Up 1 and down 0 make the first a
        // son-in-law if his spouse is the second's child, but a stepson if he is the child of the
        // second's spouse.
        for (const Blood& b : firstsSpouse ? blood(spouse, second) : blood(first, spouse)) {
            QString t;
            if (b.up == 1 && b.down == 1)
                t = sexed(self, "brother-in-law", "sister-in-law", "sibling-in-law");
            else if (b.up == 1 && b.down == 0) {
                if (!firstsSpouse && childOfSecond) continue;
                t = firstsSpouse ? sexed(self, "son-in-law", "daughter-in-law", "child-in-law")
                                 : sexed(self, "stepson", "stepdaughter", "stepchild");
            } else if (b.up == 0 && b.down == 1) {
                if (firstsSpouse && parentOfSecond) continue;
                t = firstsSpouse ? sexed(self, "stepfather", "stepmother", "step-parent")
                                 : sexed(self, "father-in-law", "mother-in-law", "parent-in-law");
            } else
                t = term(b, self) + QStringLiteral(" by marriage");
            found.push_back({sentence(first, second, t),
                             firstsSpouse ? QStringList{first} + b.path : b.path + QStringList{second}, false,
                             1 + b.up + b.down});
        }
    };
    for (const QString& spouse : self.spouses) {
        // Matching someone with themselves would give counts of 0 and 0, so the second is handled
        // here and the first is skipped in the loop below.
        if (spouse == second)
            found.push_back({sentence(first, second, sexed(self, "husband", "wife", "spouse")),
                             {first, second},
                             false,
                             1});
        else
            throughMarriage(spouse, true);
    }
    for (const QString& spouse : other.spouses)
        if (spouse != first) throughMarriage(spouse, false);
    std::stable_sort(found.begin(), found.end(), [](const Relationship& a, const Relationship& b) {
        // False sorts before true, so negating blood puts blood relations first at equal distance.
        // Remaining ties keep the order in which they were found.
        return std::pair(a.distance, !a.blood) < std::pair(b.distance, !b.blood);
    });
    // A spouse met on both sides gives one path twice.
    std::vector<Relationship> distinct;
    // Order is preserved, so the front entry, which closest returns, is still the nearest. The
    // same people under a different term remain a separate result.
    for (Relationship& r : found)
        if (std::none_of(distinct.begin(), distinct.end(), [&r](const Relationship& d) {
                return d.path == r.path && d.sentence == r.sentence;
            }))
            distinct.push_back(std::move(r));
    return distinct;
}

Relationship RelationshipFinder::closest(const QString& first, const QString& second)
{
    std::vector<Relationship> every = all(first, second);
    // The empty path marks this answer; blood and distance are the same as for two identical
    // names.
    if (every.empty())
        return {QStringLiteral("%1 and %2 are not related as far as this family knows.").arg(first, second),
                {},
                true,
                0};
    return every.front();
}
