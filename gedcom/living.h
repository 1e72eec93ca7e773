#pragma once

#include "exporter.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

// Who may still be alive, so that an export can keep them private. A person may be alive when no death
// is recorded (a date, a place, or a death, burial or cremation an import kept, dated or not) and the
// birth lies within the last LivingYears years. A birth or relative's birth known only inexactly ("ABT
// 1850", "BEF 1900", "1850", another calendar) counts by the latest year it allows. Without a birth, a
// child's birth (a parent is taken as born at least ParentYears before the child) or a spouse's (spouses
// as born within SpouseYears of each other) gives the latest year the birth can be; a person without any
// of these dates is taken as possibly alive.
inline constexpr int LivingYears = 110;
inline constexpr int ParentYears = 15;
inline constexpr int SpouseYears = 25;

// The rule in words, for the export's help and its report.
QString LivingRuleText();

class LivingRule
{
public:
    // Reads the records twice (the names, births, deaths and kept lines, then the relatives' births) and
    // the kept records once.
    LivingRule(const RecordScan& scan, const KeptScan& kept, QDate today);
    // The record at that place in file order.
    bool recordMayBeAlive(long long record) const;
    // The person a relation names: the first record of the name; one that no record bears has no date.
    bool nameMayBeAlive(const QString& name) const;
    long long records() const { return static_cast<long long>(m_birth.size()); }
    // A kept record that a private export leaves out, with every pointer to it: a family's (each family is
    // written from the columns), a note, source, media or other record that a person who may be alive or
    // a family points at, directly or through another, or one that no person written in full points at;
    // and, when the private are left out, theirs.
    bool leftOut(const QString& xref, bool omit) const;
    // The kept records left out that were no person's nor family's.
    long long recordsLeftOut() const { return m_hidden.size(); }

private:
    int birthOf(const QString& name) const;
    void hideRecords(const KeptScan& kept, const std::vector<QStringList>& pointers);
    std::vector<int> m_birth;  // the latest year it allows, NoYear when none is recorded
    std::vector<int> m_latest; // the latest year the relatives' births allow, NoYear when they say nothing
    std::vector<char> m_dead;
    QHash<QString, int> m_first;
    int m_since;
    QSet<QString> m_hidden;   // kept records but persons and families
    QSet<QString> m_families; // kept family ids
    QSet<QString> m_private;  // kept ids of the persons who may be alive
};

// The latest year a GEDCOM date allows ("BEF 1850" and "BET 1840 AND 1850" 1850, a Hebrew or French
// republican year in the common era), NoDateYear when it allows any year to come ("AFT 1850").
inline constexpr int NoDateYear = 2147483647;
int LatestYearOf(const QString& gedcomDate);

// The records as an export in a private mode may see them: of each person who may be alive only the
// name, the sex and the relations (without the periods of their marriages) and the id an import gave
// them, so that what points at them still finds them; in Omit mode not the person at all, nor the
// mentions of them in other records. What an import kept of them goes too, and from the others' kept
// lines every pointer to a record left out.
// No family keeps what an import kept of it: its lines may point at anyone, the living too; each family
// is written from the records' columns.
RecordScan PrivateScan(const RecordScan& scan, const LivingRule& rule, LivingPrivacy mode);
// The kept records but the families and those the rule leaves out, without pointers to those.
KeptScan PrivateKept(const KeptScan& kept, const LivingRule& rule, LivingPrivacy mode);
