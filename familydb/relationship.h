#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Database;
namespace SQLite
{
class Statement;
} // namespace SQLite

// How one person is related to another, in words, with the people between them.
struct Relationship {
    // "Anne is Mary's second cousin once removed."
    QString sentence;
    // From the first person to the second, each a name as the records hold it; empty when they are not
    // related.
    QStringList path;
    // False when the path goes through a marriage.
    bool blood = true;
    // Parent-child steps and marriages along the path.
    int distance = 0;
};

// Finds how two people are related by walking up from each through Father and Mother to their common
// ancestors, and across the spouse lists of both. Relatives are held as names: a name stands for the
// first record that bears it. Every walk stops at Generations and never visits a person twice on one
// path, so a family with loops (someone recorded as their own ancestor) is walked to the end as well.
class RelationshipFinder
{
public:
    static constexpr int Generations = 10;

    explicit RelationshipFinder(Database& db);
    ~RelationshipFinder();
    RelationshipFinder(const RelationshipFinder&) = delete;
    RelationshipFinder& operator=(const RelationshipFinder&) = delete;

    // The closest relationship: the fewest steps, a blood relation before one by marriage. When none
    // is known, a sentence saying so and no path.
    Relationship closest(const QString& first, const QString& second);
    // Every distinct path through a common ancestor, and every one through a spouse of either, closest
    // first; none when they are not related.
    std::vector<Relationship> all(const QString& first, const QString& second);
    // One sentence for each name that two or more records bear and that the walks went through: the
    // first record was followed.
    const QStringList& choices() const { return m_choices; }

private:
    struct Person {
        bool male = false;
        bool female = false;
        QString father;
        QString mother;
        QStringList spouses;
    };
    // A path up from one person: node 0 is the person, each node's `down` the node of its child.
    struct Node {
        QString name;
        int down;
        int depth;
    };
    using Tree = std::vector<Node>;
    struct Blood;

    const Person& person(const QString& name);
    const Tree& tree(const QString& from);
    std::vector<Blood> blood(const QString& from, const QString& to);
    QStringList chain(const Tree& tree, int node) const;
    QString sentence(const QString& first, const QString& second, const QString& term) const;
    static QString sexed(const Person& who, const char* male, const char* female, const char* either);
    QString term(const Blood& b, const Person& who) const;

    std::unique_ptr<SQLite::Statement> m_find;
    QHash<QString, Person> m_people;
    QHash<QString, Tree> m_trees;
    QStringList m_choices;
};
