#pragma once

#include "exporter.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

// Who may still be alive, so that an export can keep them private. A person may be alive when no death
// is recorded (neither date nor place) and the birth lies within the last LivingYears years. Without a
// birth, a child's birth (a parent is taken as born at least ParentYears before the child) or a spouse's
// (spouses as born within SpouseYears of each other) gives the latest year the birth can be; a person
// without any of these dates is taken as possibly alive.
inline constexpr int LivingYears = 110;
inline constexpr int ParentYears = 15;
inline constexpr int SpouseYears = 25;

// The rule in words, for the export's help and its report.
QString LivingRuleText();

class LivingRule
{
public:
    // Reads the records twice: the names, births and deaths, then the relatives' births.
    LivingRule(const RecordScan& scan, QDate today);
    // The record at that place in file order.
    bool recordMayBeAlive(long long record) const;
    // The person a relation names: the first record of the name; one that no record bears has no date.
    bool nameMayBeAlive(const QString& name) const;
    long long records() const { return static_cast<long long>(m_birth.size()); }

private:
    int birthOf(const QString& name) const;
    std::vector<int> m_birth;  // the year, NoYear when none is recorded
    std::vector<int> m_latest; // the latest year the relatives' births allow, NoYear when they say nothing
    std::vector<char> m_dead;
    QHash<QString, int> m_first;
    int m_since;
};

// The records as an export in a private mode may see them: of each person who may be alive only the
// name, the sex and the relations (without the periods of their marriages); in Omit mode not the person
// at all, nor the mentions of them in other records. What an import kept of them goes too.
// No family keeps what an import kept of it: its lines may point at anyone, the living too; each family
// is written from the records' columns.
RecordScan PrivateScan(const RecordScan& scan, const LivingRule& rule, LivingPrivacy mode);
// The kept records but the families.
KeptScan PrivateKept(const KeptScan& kept);
