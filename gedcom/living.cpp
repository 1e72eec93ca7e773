#include "living.h"

#include "exporting.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr int NoYear = std::numeric_limits<int>::max();

int yearOf(const FieldValue& date)
{
    if (!date || date->isEmpty()) return NoYear;
    const QDate day = QDate::fromString(*date, Qt::ISODate);
    if (day.isValid()) return day.year();
    bool number = false;
    const int year = date->section(QLatin1Char('-'), 0, 0).toInt(&number);
    return number ? year : NoYear;
}

bool recorded(const FieldValue& value)
{
    return value && !value->trimmed().isEmpty();
}

bool isFamily(const KeptRecord& kept)
{
    return TagOf(exporting::keptTag(kept.lines)) == Tag::Fam;
}

} // namespace

QString LivingRuleText()
{
    return QStringLiteral(
               "A person may be alive when no death is recorded and the birth is within the last %1 years. "
               "Without a birth, a child's birth (a parent born at least %2 years before the child) or a "
               "spouse's birth (spouses born within %3 years of each other) is used; a person without any "
               "of these dates is taken as possibly alive.")
        .arg(LivingYears)
        .arg(ParentYears)
        .arg(SpouseYears);
}

LivingRule::LivingRule(const RecordScan& scan, QDate today) : m_since(today.year() - LivingYears)
{
    scan(RecordPart::Name | RecordPart::Events, [&](const IndividualRecord& r) {
        m_first.insert(r.name, static_cast<int>(m_birth.size()));
        m_birth.push_back(yearOf(r.birthDay));
        m_dead.push_back(recorded(r.deathDay) || recorded(r.deadPlace));
    });
    m_latest.assign(m_birth.size(), NoYear);
    const auto bound = [&](int record, long long year) {
        if (record < 0 || year >= NoYear) return;
        int& latest = m_latest[static_cast<size_t>(record)];
        latest = static_cast<int>(std::min<long long>(latest, year));
    };
    int i = 0;
    scan(RecordPart::Name | RecordPart::Parents | RecordPart::Spouses | RecordPart::ChildrenAndSiblings,
         [&](const IndividualRecord& r) {
             const int own = m_birth[static_cast<size_t>(i)];
             // A child's birth bounds its parents, whichever side lists the other.
             if (own != NoYear) {
                 for (const FieldValue* parent : {&r.father, &r.mother}) {
                     if (*parent) bound(m_first.value(**parent, -1), static_cast<long long>(own) - ParentYears);
                 }
             }
             for (const QString& child : r.children) {
                 const int born = birthOf(child);
                 if (born != NoYear) bound(i, static_cast<long long>(born) - ParentYears);
             }
             for (const IndividualRecord::Spouse& spouse : r.spouses) {
                 const int born = birthOf(spouse.name);
                 if (born != NoYear) bound(i, static_cast<long long>(born) + SpouseYears);
             }
             ++i;
         });
}

int LivingRule::birthOf(const QString& name) const
{
    const int record = m_first.value(name, -1);
    return record < 0 ? NoYear : m_birth[static_cast<size_t>(record)];
}

bool LivingRule::recordMayBeAlive(long long record) const
{
    const auto at = static_cast<size_t>(record);
    if (m_dead[at]) return false;
    const int year = m_birth[at] != NoYear ? m_birth[at] : m_latest[at];
    return year == NoYear || year >= m_since;
}

bool LivingRule::nameMayBeAlive(const QString& name) const
{
    const int record = m_first.value(name, -1);
    return record < 0 || recordMayBeAlive(record);
}

RecordScan PrivateScan(const RecordScan& scan, const LivingRule& rule, LivingPrivacy mode)
{
    return [&scan, &rule, mode](RecordParts parts, const std::function<void(const IndividualRecord&)>& each) {
        const bool omit = mode == LivingPrivacy::Omit;
        long long at = 0;
        scan(parts, [&](const IndividualRecord& given) {
            const bool alive = rule.recordMayBeAlive(at++);
            if (alive && omit) return;
            IndividualRecord r = given;
            const auto isPrivate = [&](const QString& name) { return rule.nameMayBeAlive(name); };
            if (alive) {
                for (FieldValue* field : {&r.birthDay, &r.bornPlace, &r.deathDay, &r.deadPlace, &r.remark})
                    field->reset();
                // A sex other than Male or Female would be written as a note.
                if (r.sex && *r.sex != QLatin1String("Male") && *r.sex != QLatin1String("Female")) r.sex.reset();
                r.kept.clear();
            }
            for (IndividualRecord::Spouse& spouse : r.spouses) {
                if (alive || isPrivate(spouse.name)) {
                    spouse.start.reset();
                    spouse.end.reset();
                }
            }
            std::erase_if(r.kept, isFamily);
            if (omit) {
                for (FieldValue* parent : {&r.father, &r.mother}) {
                    if (*parent && isPrivate(**parent)) parent->reset();
                }
                std::erase_if(r.spouses, [&](const IndividualRecord::Spouse& s) { return isPrivate(s.name); });
                r.children.removeIf(isPrivate);
                r.siblings.removeIf(isPrivate);
            }
            each(r);
        });
    };
}

KeptScan PrivateKept(const KeptScan& kept)
{
    return [&kept] {
        return KeptRows([rows = kept()]() {
            for (;;) {
                std::optional<KeptRecord> row = rows();
                if (!row || !isFamily(*row)) return row;
            }
        });
    };
}
