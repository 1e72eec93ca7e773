/*
 * Builds an invented family by working through a queue of couples. run makes founders, then takes
 * the oldest couple from m_couples and has haveChildren add their children and marry many of them,
 * which queues new couples through marry; new founders are made whenever the queue runs dry before
 * the size is reached. People are handled by their index in the records but linked by name, so
 * names must be unique, which the running m_serial in each name ensures. Gaps in the fields follow
 * from that serial, while the random numbers decide surnames, family sizes and marriages.
 */
#include "generatedfamily.h"

#include "calendar.h"

#include <QDate>
#include <deque>
#include <random>

namespace
{

const char* const MaleNames[] = {"Aaron", "Bertil", "Cyril", "Dmitri", "Émile", "Fionn", "Gustav", "Håkon"};
const char* const FemaleNames[] = {"Agnes", "Brigid", "Cécile", "Dagny", "Edith", "Freya", "Greta", "Hedda"};
const char* const Surnames[] = {"Almqvist", "Brønsted",    "Castellano",
                                "Dunmore",  "Eriksdóttir", "Fairweather"};
const char* const Places[] = {"Ålesund, Norway", "Cork, Ireland", "Saint-Malo, Ille-et-Vilaine, France",
                              "Zürich", "Łódź, Poland"};

class Generator
{
public:
    Generator(int size, unsigned seed) : m_size(size), m_random(seed) {}
    GeneratedFamily run();

private:
    int chance(int percent) { return static_cast<int>(m_random() % 100) < percent; }
    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    int pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    int newPerson(bool male, int birthYear, const QString& surname);
    void marry(int a, int b, int year, bool ended);
    void haveChildren(int father, int mother, int year);

    int m_size;
    std::mt19937 m_random;
    GeneratedFamily m_family;
    std::deque<std::pair<int, int>> m_couples; // record indices; -1 is a spouse known only by name
    std::vector<QString> m_stubSpouse;
    int m_serial = 0;
};

QString iso(int year, int month, int day)
{
    return IsoDate(QDate(year, month, day));
}

// Appends without checking m_size, which is left to the callers, and returns the new index.
// Appending may move the records, so keep indices, not references, across a call.
int Generator::newPerson(bool male, int birthYear, const QString& surname)
{
    IndividualRecord r;
    const int k = m_serial++;
    const char* given = male ? MaleNames[k % 8] : FemaleNames[k % 8];
    r.name = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(given)).arg(k).arg(surname);
    // Serials 5, 18, 31 and so on have no sex stored, though their given name still follows the
    // male flag.
    r.sex = k % 13 == 5 ? FieldValue() : FieldValue(male ? QStringLiteral("Male") : QStringLiteral("Female"));
    // Days stop at 28, so the date exists in every month: serial 14 is born on the 15th of March.
    if (k % 9 != 4) r.birthDay = iso(birthYear, 1 + k % 12, 1 + k % 28);
    if (k % 4 != 1) r.bornPlace = QString::fromUtf8(Places[k % 5]);
    if (birthYear < 1930 && k % 3 != 0) {
        // The death year lies 40 to 89 years after the birth year.
        r.deathDay = iso(birthYear + 40 + k % 50, 1 + k % 11, 1 + k % 27);
        if (k % 2 == 0) r.deadPlace = QString::fromUtf8(Places[(k + 2) % 5]);
    }
    // This remark wins where both conditions hold, as for serial 17, which leaves 3 by 7 and 6 by
    // 11.
    if (k % 7 == 3)
        r.remark =
            QStringLiteral("Kept the ledger at the mill.\nLetters: see the box \"%1\" @ home.\n\nLast line.")
                .arg(k);
    else if (k % 11 == 6)
        r.remark =
            QStringLiteral("A long account without breaks, well past one GEDCOM line:  two blanks here, ")
                .repeated(5) +
            QStringLiteral("and the end of it.");
    m_family.records.push_back(r);
    return static_cast<int>(m_family.records.size()) - 1;
}

// Both sides name each other with the same period.
void Generator::marry(int a, int b, int year, bool ended)
{
    // Years such as 1827 and 1832 leave the start unknown; an ended marriage still gets its end
    // nine years after the year passed in.
    const FieldValue start = year % 5 == 2 ? FieldValue() : FieldValue(iso(year, 6, 1 + year % 28));
    const FieldValue end = ended ? FieldValue(iso(year + 9, 3, 3)) : FieldValue();
    IndividualRecord& ra = m_family.records[a];
    // A partner known only by name gets no record to link back from, and the couple is not queued,
    // so it has no children.
    if (b < 0) {
        const QString name = QStringLiteral("Stranger %1 Byname").arg(m_serial++);
        m_family.relativesOnly << name;
        ra.spouses.push_back({name, start, end});
        return;
    }
    ra.spouses.push_back({m_family.records[b].name, start, end});
    m_family.records[b].spouses.push_back({ra.name, start, end});
    // The queue holds the father first. If one sex is missing the other decides, and if both are,
    // a is taken as the father.
    const bool aMale =
        ra.sex == QStringLiteral("Male") || (!ra.sex && m_family.records[b].sex != QStringLiteral("Male"));
    m_couples.emplace_back(aMale ? a : b, aMale ? b : a);
}

void Generator::haveChildren(int father, int mother, int year)
{
    // The surname is the last word of the name, so the entries in Surnames must stay single words.
    const QString surname = m_family.records[father].name.section(QLatin1Char(' '), -1);
    const int count = pick(5);
    std::vector<int> children;
    for (int i = 0; i < count && static_cast<int>(m_family.records.size()) < m_size; ++i) {
        const int c = newPerson(chance(50), year + 2 + 2 * i, surname);
        m_family.records[c].father = m_family.records[father].name;
        m_family.records[c].mother = m_family.records[mother].name;
        children.push_back(c);
    }
    // Runs once all the children exist, since each lists the later ones as siblings too.
    for (const int c : children) {
        m_family.records[father].children << m_family.records[c].name;
        m_family.records[mother].children << m_family.records[c].name;
        for (const int s : children) {
            if (s != c) m_family.records[c].siblings << m_family.records[s].name;
        }
    }
    for (const int c : children) {
        if (static_cast<int>(m_family.records.size()) >= m_size || !chance(70)) continue;
        // A child without a stored sex counts as not male, so the partner is made male.
        const bool male = m_family.records[c].sex == QStringLiteral("Male");
        const int birth = year + 2;
        const int spouse = newPerson(!male, birth + pick(5), QString::fromUtf8(Surnames[pick(6)]));
        const bool twice = chance(15);
        // A first marriage that is followed by another ends at birth + 31, two years before the
        // second begins at birth + 33.
        marry(c, spouse, birth + 22, twice);
        if (twice && static_cast<int>(m_family.records.size()) < m_size)
            marry(c, chance(30) ? -1 : newPerson(!male, birth + 3, QString::fromUtf8(Surnames[pick(6)])),
                  birth + 33, false);
    }
}

GeneratedFamily Generator::run()
{
    // Founders: brothers and sisters without parents, each married.
    while (static_cast<int>(m_family.records.size()) < m_size) {
        // Founders come four at a time, so the family can end up to three records over m_size.
        if (m_couples.empty()) {
            const QString surname = QString::fromUtf8(Surnames[pick(6)]);
            const int a = newPerson(true, 1800, surname);
            const int b = newPerson(false, 1803, surname);
            m_family.records[a].siblings << m_family.records[b].name;
            m_family.records[b].siblings << m_family.records[a].name;
            marry(a, newPerson(false, 1802, QString::fromUtf8(Surnames[pick(6)])), 1825, false);
            marry(b, newPerson(true, 1799, QString::fromUtf8(Surnames[pick(6)])), 1826, false);
            continue;
        }
        const auto [father, mother] = m_couples.front();
        m_couples.pop_front();
        // A mother born in 1803 gives 1823, and her first child is born two years later; a missing
        // birthday counts as 1850.
        const QString born = m_family.records[mother].birthDay.value_or(QStringLiteral("1850"));
        haveChildren(father, mother, born.left(4).toInt() + 20);
        // Now and then a child with one parent known, listed after the children of the marriages.
        const auto& spouses = m_family.records[mother].spouses;
        // The last spouse must be this father, or children of a later marriage could still be
        // added after this one. The spouses reference is last used here, before newPerson can move
        // the records.
        if (chance(10) && static_cast<int>(m_family.records.size()) < m_size && m_couples.size() > 2 &&
            spouses.back().name == m_family.records[father].name) {
            // Born 35 years after the mother, later than the couple's own children, the last of
            // whom comes at 28 at most.
            const int c = newPerson(true, born.left(4).toInt() + 35, QStringLiteral("Foundling"));
            m_family.records[c].father = QStringLiteral("Unknown");
            m_family.records[c].mother = m_family.records[mother].name;
            m_family.records[mother].children << m_family.records[c].name;
        }
    }
    return m_family;
}

} // namespace

GeneratedFamily GenerateFamily(int size, unsigned seed)
{
    return Generator(size, seed).run();
}
