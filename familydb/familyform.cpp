/*
 * Fills a family form from the records of a couple and their children, and plans and writes what a
 * filled form adds to the file. Planner does both halves of the saving: its constructor checks the
 * form, loads each person's record into a Member and marks the fields to change, and write stores
 * the marked fields. The form fills gaps and does not overwrite: a value that differs from the
 * record is listed in the plan, and a problem that forbids saving becomes a refusal. The record
 * layout is shared throughout, with a row indexed by field position and a relation's names packed
 * from its first slot.
 */
#include "familyform.h"

#include "calendar.h"
#include "transaction.h"

#include <optional>

QString TidyName(const QString& typed)
{
    QString tidy;
    tidy.reserve(typed.size());
    for (const QChar c : typed) {
        // A space is dropped at the start and after another space, so at most one can remain at
        // the end for the chop below. "  Ann   Lee " becomes "Ann Lee". Other white space, such as
        // a tab, is kept.
        if (c == QLatin1Char(' ') && (tidy.isEmpty() || tidy.back() == QLatin1Char(' '))) continue;
        tidy.append(c);
    }
    if (tidy.endsWith(QLatin1Char(' '))) tidy.chop(1);
    return tidy;
}

namespace
{

// Null and the empty text both count as not given.
bool given(const FieldValue& value)
{
    return value && !value->isEmpty();
}

// The names a relation lists: its slots up to the first Null one, as the record view reads them.
QStringList listed(const std::vector<FieldValue>& row, Relation relation)
{
    QStringList names;
    const SlotRange range = slotRange(relation);
    // Only Null ends the list; an empty text is kept as an entry. The number of names is therefore
    // also the offset of the first free slot, which append relies on.
    for (int slot = range.base; slot <= range.last && row[static_cast<std::size_t>(slot)]; ++slot)
        names << *row[static_cast<std::size_t>(slot)];
    return names;
}

const char* relationWords(Relation relation)
{
    switch (relation) {
    case Relation::Siblings:
        return "brothers and sisters";
    case Relation::Children:
        return "children";
    case Relation::Spouses:
        break;
    }
    return "spouses";
}

// A record of the form's family: as the file holds it, with the fields the form changes marked.
struct Member {
    QString name;
    std::optional<long long> rowid; // none for a name no record bears
    std::vector<FieldValue> row;
    // One flag for each field of row. write stores the flagged fields alone, so the others stay as
    // the file has them.
    std::vector<bool> dirty;
    // A child whose record names other parents: the form writes nothing into it.
    bool left = false;

    bool changed() const { return std::find(dirty.begin(), dirty.end(), true) != dirty.end(); }
    // Changes the copy in memory and flags the field, even if the value is the same, so callers
    // compare first.
    void set(int position, const FieldValue& value)
    {
        row[static_cast<std::size_t>(position)] = value;
        dirty[static_cast<std::size_t>(position)] = true;
    }
    const FieldValue& at(int position) const { return row[static_cast<std::size_t>(position)]; }
};

// Leaves the recordset standing on the record it found. The callers depend on this: they read the
// row, or single fields, straight afterwards without another search.
std::optional<long long> findRecord(Recordset& rs, const QString& name)
{
    rs.FindFirst(name);
    if (rs.NoMatch()) return std::nullopt;
    return rs.Bookmark();
}

// Copies the current record, so the values outlast the next move of the recordset.
std::vector<FieldValue> readRow(const Recordset& rs)
{
    std::vector<FieldValue> row;
    for (int p = 0; p < rs.FieldCount(); ++p)
        row.push_back(rs.Value(p));
    return row;
}

// The fields of a person, with the text each is called by in a message.
struct PersonField {
    QString FormPerson::*text;
    const NamedField* field;
    const char* what;
    bool date;
};
// Reading a person, checking the dates and filling the records all go through this table, so a
// field added here takes part in all three.
const PersonField PersonFields[] = {
    {&FormPerson::sex, &SexField, "sex", false},
    {&FormPerson::birthDate, &BirthDayField, "birth date", true},
    {&FormPerson::birthPlace, &BornPlaceField, "birth place", false},
    {&FormPerson::deathDate, &DeathDayField, "death date", true},
    {&FormPerson::deathPlace, &DeadPlaceField, "death place", false},
};

QString shown(const FieldValue& value, bool date)
{
    return date ? FormatDate(value.value_or(QString())) : value.value_or(QString());
}

// Two values of a field are the same when their texts are, or, for a date, when they are one date.
bool same(const QString& held, const QString& wanted, bool date)
{
    if (held == wanted) return true;
    if (!date) return false;
    const std::optional<QDate> a = ParseDate(held);
    // The test of a comes first because two texts that are no dates would both give no value and
    // compare as equal.
    return a && a == ParseDate(wanted);
}

// Index k means the same person in m_people, m_names and members: 0 and 1 are the partners, the
// children follow. Making a Planner changes nothing in the file; only write does.
class Planner
{
public:
    Planner(Database& db, const FamilyForm& form) : m_rs(db.OpenRecordset())
    {
        takeNames(form);
        // After a refusal here members stays empty, so nothing past this point may run: the steps
        // below count on both partners being loaded.
        if (!plan.refusals.isEmpty()) return;
        for (std::size_t k = 0; k < m_people.size(); ++k)
            load(k);
        // Children are placed before anything is filled in, because this decides which of them are
        // left out of the remaining steps.
        for (std::size_t c = 2; c < members.size(); ++c)
            placeChild(members[c]);
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (members[k].left) continue;
            for (const PersonField& f : PersonFields)
                fill(members[k], m_rs->Position(QLatin1String(f.field->name)), m_people[k]->*f.text,
                     QLatin1String(f.what), f.date);
        }
        marry(form);
        // Each child gets the other children of the form as siblings, one way at a time, so both
        // directions are covered. With children at 2, 3 and 4, member 2 gets 3 and 4, member 3
        // gets 2 and 4, and so on.
        for (std::size_t c = 2; c < members.size(); ++c) {
            if (members[c].left) continue;
            for (std::size_t d = 2; d < members.size(); ++d) {
                if (d != c && !members[d].left) append(members[c], Relation::Siblings, members[d].name);
            }
        }
        // Full relations are reported last, when all names have been tried, so one message names
        // all that did not fit: A, B, C reads "A, B and C".
        for (const Overflow& o : m_overflows) {
            const QString last = o.names.back();
            const QString all = o.names.size() == 1 ? last
                                                     : o.names.mid(0, o.names.size() - 1).join(QStringLiteral(", ")) +
                                                           QStringLiteral(" and ") + last;
            plan.refusals << QStringLiteral("%1 already has %2 %3, as many as a record holds, so %4 cannot be added.")
                                 .arg(o.holder, QString::number(slotRange(o.relation).capacity()),
                                      QLatin1String(relationWords(o.relation)), all);
        }
        for (const Member& m : members) {
            if (m.left) continue;
            if (!m.rowid)
                ++plan.added;
            else if (m.changed())
                ++plan.changed;
        }
    }

    // Writes what the plan changes, inside the caller's transaction.
    void write()
    {
        for (const Member& m : members) {
            // A new record is always written, as its name at least is flagged.
            if (m.left || (m.rowid && !m.changed())) continue;
            if (m.rowid) {
                // Goes back to the row by the bookmark taken in load, since the recordset has
                // moved on since then.
                m_rs->SetBookmark(*m.rowid);
                m_rs->Edit();
            } else {
                m_rs->AddNew();
            }
            for (std::size_t p = 0; p < m.row.size(); ++p) {
                if (m.dirty[p]) m_rs->SetValue(static_cast<int>(p), m.row[p]);
            }
            m_rs->Update();
        }
    }

    FamilyPlan plan;
    std::vector<Member> members; // the two partners, then the children

private:
    void takeNames(const FamilyForm& form)
    {
        // The partners go in even when their names are empty, which keeps the children from index
        // 2 on.
        for (const FormPerson& p : form.partners)
            m_people.push_back(&p);
        for (const FormPerson& c : form.children) {
            if (TidyName(c.name).isEmpty() &&
                (c.sex.isEmpty() && TidyName(c.birthDate).isEmpty() && TidyName(c.birthPlace).isEmpty()))
                continue; // a row left empty
            m_people.push_back(&c);
        }
        if (TidyName(form.partners[0].name).isEmpty() || TidyName(form.partners[1].name).isEmpty())
            plan.refusals << QStringLiteral("Enter the names of both partners.");
        if (m_people.size() - 2 > static_cast<std::size_t>(FamilyForm::MaxChildren))
            plan.refusals << QStringLiteral("A family holds at most %1 children.").arg(FamilyForm::MaxChildren);
        QStringList names;
        // Refusals are gathered and not stopped at the first, so the user sees them together.
        for (const FormPerson* p : m_people) {
            const QString name = TidyName(p->name);
            if (name.isEmpty()) {
                if (p != &form.partners[0] && p != &form.partners[1])
                    plan.refusals << QStringLiteral("A child of the form has no name.");
            } else if (names.contains(name)) {
                plan.refusals << QStringLiteral("%1 is named twice in the form.").arg(name);
            }
            // Empty and repeated names are added too, or the names would no longer line up with
            // m_people.
            names << name;
            for (const PersonField& f : PersonFields) {
                const QString text = (p->*f.text).trimmed();
                if (f.date && !text.isEmpty() && !ParseDate(text))
                    plan.refusals << QStringLiteral("The %1 of %2 is no date: %3. The date format is mm/dd/yyyy.")
                                         .arg(QLatin1String(f.what), name, text);
            }
        }
        for (const QString* date : {&form.marriageStart, &form.marriageEnd}) {
            if (!date->trimmed().isEmpty() && !ParseDate(date->trimmed()))
                plan.refusals << QStringLiteral("The marriage %1 is no date: %2. The date format is mm/dd/yyyy.")
                                     .arg(date == &form.marriageStart ? QStringLiteral("start")
                                                                      : QStringLiteral("end"),
                                          date->trimmed());
        }
        m_names = names;
    }

    // Must be called for k in ascending order, since the member is added at the end. A name
    // without a record gets a row of Nulls with just the name set, which flags it for writing.
    void load(std::size_t k)
    {
        Member m;
        m.name = m_names[static_cast<qsizetype>(k)];
        m.rowid = findRecord(*m_rs, m.name);
        m.row = m.rowid ? readRow(*m_rs) : std::vector<FieldValue>(static_cast<std::size_t>(m_rs->FieldCount()));
        m.dirty.assign(m.row.size(), false);
        if (!m.rowid) m.set(m_rs->Position(QLatin1String(NameField.name)), m.name);
        members.push_back(std::move(m));
    }

    // The value the form gives, where the record holds none; a value that differs stays and is listed.
    void fill(Member& m, int position, const QString& typed, const QString& what, bool date)
    {
        // A date is trimmed, while other text goes in as typed, though one of nothing but white
        // space counts as not given.
        const QString text = date ? typed.trimmed() : typed;
        if (text.trimmed().isEmpty()) return;
        // A date goes in in its stored form; a text of the file that is no date is carried as it is.
        const std::optional<QDate> day = date ? ParseDate(text) : std::nullopt;
        const QString wanted = day ? IsoDate(*day) : text;
        const FieldValue& held = m.at(position);
        // There are three outcomes: an empty field takes the value, an equal one is left alone,
        // and a different one stays as it is and is noted in the plan.
        if (!given(held)) {
            m.set(position, wanted);
        } else if (!same(*held, wanted, date)) {
            plan.differing << QStringLiteral("The %1 of %2 is %3 in the family file, %4 in the form.")
                                  .arg(what, m.name, shown(held, date), shown(wanted, date));
        }
    }

    // Puts the name into the relation unless it is there already. Gives the index of its entry, or none
    // when the relation is full.
    std::optional<int> append(Member& m, Relation relation, const QString& name)
    {
        // The list is read from the row each time, so names added earlier in the plan count. With
        // two names listed, a third goes to range.base + 2 and the result is 2; a name already
        // there gives its own index.
        const QStringList names = listed(m.row, relation);
        if (const qsizetype i = names.indexOf(name); i >= 0) return static_cast<int>(i);
        const SlotRange range = slotRange(relation);
        if (names.size() >= range.capacity()) {
            const auto same = [&](const Overflow& o) { return o.holder == m.name && o.relation == relation; };
            auto o = std::find_if(m_overflows.begin(), m_overflows.end(), same);
            // insert may move the entries, so its result replaces the old iterator.
            if (o == m_overflows.end()) o = m_overflows.insert(o, Overflow{m.name, relation, {}});
            o->names << name;
            return std::nullopt;
        }
        m.set(range.base + static_cast<int>(names.size()), name);
        return static_cast<int>(names.size());
    }

    void marry(const FamilyForm& form)
    {
        Member& a = members[0];
        Member& b = members[1];
        // The two sides can have different entries for this marriage: b may be the second spouse
        // of a (i = 1) while a is the first of b (j = 0). The periods are therefore addressed for
        // each side on its own. If either list is full there is no slot to date, and the refusal
        // is already noted.
        const std::optional<int> i = append(a, Relation::Spouses, b.name);
        const std::optional<int> j = append(b, Relation::Spouses, a.name);
        if (!i || !j) return;
        const auto both = [&](const QString& typed, int pa, int pb, const char* what) {
            // The form's date, or else the one that either side holds, so that both sides agree.
            QString wanted = typed.trimmed();
            // With no date typed, a's date wins over b's. An empty side thus gets the other's
            // date, and if both hold different ones, each keeps its own and b's is listed as
            // differing.
            if (wanted.isEmpty()) wanted = given(a.at(pa)) ? *a.at(pa) : b.at(pb).value_or(QString());
            // The first arg fills %1 only; %2 remains for the name of the partner, which differs
            // between the two calls.
            const QString label = QStringLiteral("marriage %1 with %2").arg(QLatin1String(what));
            fill(a, pa, wanted, label.arg(b.name), true);
            fill(b, pb, wanted, label.arg(a.name), true);
        };
        both(form.marriageStart, periodStartPosition(*i), periodStartPosition(*j), "start");
        both(form.marriageEnd, periodEndPosition(*i), periodEndPosition(*j), "end");
    }

    // The child's parents become the couple, where its record names none or the couple already.
    void placeChild(Member& c)
    {
        const Member& father = members[0];
        const Member& mother = members[1];
        const FieldValue& f = c.at(FatherPosition);
        const FieldValue& m = c.at(MotherPosition);
        // Each parent is compared in its own place, so a record with the same two names the other
        // way round is a conflict too. A missing parent is none: a record with the right father
        // and no mother gets the mother filled in.
        if ((given(f) && *f != father.name) || (given(m) && *m != mother.name)) {
            plan.differing << QStringLiteral("The parents of %1 are %2 and %3 in the family file, %4 and %5 in "
                                             "the form; %1 stays out of this family.")
                                  .arg(c.name, f.value_or(QString()), m.value_or(QString()), father.name,
                                       mother.name);
            c.left = true;
            return;
        }
        if (f != father.name || m != mother.name) {
            c.set(FatherPosition, father.name);
            c.set(MotherPosition, mother.name);
        }
        // Both partners list the child, even when its own record already named them. A full list
        // becomes a refusal through append.
        append(members[0], Relation::Children, c.name);
        append(members[1], Relation::Children, c.name);
    }

    // The names a full relation of a record could not take.
    struct Overflow {
        QString holder;
        Relation relation;
        QStringList names;
    };

    // The one recordset serves the searches and the writing, so its current record is whatever the
    // last step left.
    std::unique_ptr<Recordset> m_rs;
    // Points into the caller's form and is read during construction only.
    std::vector<const FormPerson*> m_people;
    std::vector<Overflow> m_overflows;
    QStringList m_names;
};

FormPerson named(const QString& name)
{
    FormPerson p;
    p.name = name;
    return p;
}

// Reads the current record. Null becomes an empty text and dates are given in the form in which
// they are shown.
FormPerson personOf(const Recordset& rs)
{
    FormPerson p;
    p.name = rs.Value(NameField).value_or(QString());
    for (const PersonField& f : PersonFields)
        p.*f.text = shown(rs.Value(*f.field), f.date);
    return p;
}

} // namespace

// A name no record bears still gives a person, with the name alone filled in.
FormPerson ReadFormPerson(Database& db, const QString& name)
{
    const std::unique_ptr<Recordset> rs = db.OpenRecordset();
    if (!findRecord(*rs, name)) return named(name);
    return personOf(*rs);
}

// first is matched as the father and second as the mother when children are chosen, so the order
// of the two matters.
FamilyForm ReadFamilyForm(Database& db, const QString& first, const QString& second)
{
    FamilyForm form;
    const std::unique_ptr<Recordset> rs = db.OpenRecordset();
    std::array<std::vector<FieldValue>, 2> rows;
    const std::array<QString, 2> names{first, second};
    for (int k = 0; k < 2; ++k) {
        form.partners[k].name = names[k];
        // The row stays empty for a partner without a record, and the loop below skips it.
        if (names[k].isEmpty() || !findRecord(*rs, names[k])) continue;
        form.partners[k] = personOf(*rs);
        rows[k] = readRow(*rs);
    }
    // Without two names there is no couple, so marriage dates and children stay empty.
    if (first.isEmpty() || second.isEmpty()) return form;
    std::array<QStringList, 2> children;
    for (int k = 0; k < 2; ++k) {
        if (rows[k].empty()) continue;
        children[k] = listed(rows[k], Relation::Children);
        const qsizetype i = listed(rows[k], Relation::Spouses).indexOf(names[1 - k]);
        // The dates come as a pair from the first side that has either of them. The second
        // partner's record is used only when both are still empty.
        if (i < 0 || !form.marriageStart.isEmpty() || !form.marriageEnd.isEmpty()) continue;
        form.marriageStart = shown(rows[k][static_cast<std::size_t>(periodStartPosition(static_cast<int>(i)))], true);
        form.marriageEnd = shown(rows[k][static_cast<std::size_t>(periodEndPosition(static_cast<int>(i)))], true);
    }
    QStringList taken;
    // A child belongs here if both partners list it, or if one does and its own record names the
    // two as parents. From A, B and B, C the child B is taken once, while A and C depend on their
    // records.
    for (const QString& child : children[0] + children[1]) {
        if (child.isEmpty() || taken.contains(child)) continue;
        const bool bothList = children[0].contains(child) && children[1].contains(child);
        // This search also moves the recordset to the child, which the parent test and personOf
        // below read from.
        const bool found = findRecord(*rs, child).has_value();
        const bool theirs = found && rs->Value(FatherPosition) == first && rs->Value(MotherPosition) == second;
        if (!bothList && !theirs) continue;
        taken << child;
        form.children.push_back(found ? personOf(*rs) : named(child));
        if (static_cast<int>(form.children.size()) == FamilyForm::MaxChildren) break;
    }
    return form;
}

FamilyPlan PlanFamilyForm(Database& db, const FamilyForm& form)
{
    // Refusals come back inside the plan here, while WriteFamilyForm throws them.
    return Planner(db, form).plan;
}

FamilyPlan WriteFamilyForm(Database& db, const FamilyForm& form)
{
    // The transaction is opened before the planning, so the records are read and written within
    // the same one. The plan is made afresh from the form, and a refusal throws before anything is
    // written and before the commit.
    Transaction transaction(db);
    Planner planner(db, form);
    if (!planner.plan.refusals.isEmpty()) throw FamilyFormRefused(planner.plan.refusals.join(QLatin1Char('\n')));
    planner.write();
    db.NameStep(QStringLiteral("Family of %1 and %2").arg(planner.members[0].name, planner.members[1].name));
    transaction.commit();
    return planner.plan;
}

FamilyForm StartFamilyForm(Database& db, const QString& individual, FormStart start)
{
    const std::unique_ptr<Recordset> rs = db.OpenRecordset();
    const bool found = findRecord(*rs, individual).has_value();
    const bool female = found && rs->Value(SexField) == QStringLiteral("Female");
    const std::vector<FieldValue> row = found ? readRow(*rs) : std::vector<FieldValue>();
    if (start == FormStart::Child) {
        FamilyForm form = ReadFamilyForm(db, found ? row[FatherPosition].value_or(QString()) : QString(),
                                         found ? row[MotherPosition].value_or(QString()) : QString());
        // The individual may be missing from the couple's children, for instance when only one
        // parent is known. It is then put first, unless the form is already full.
        const bool among = std::any_of(form.children.begin(), form.children.end(),
                                       [&](const FormPerson& c) { return c.name == individual; });
        if (!among && static_cast<int>(form.children.size()) < FamilyForm::MaxChildren)
            form.children.insert(form.children.begin(), ReadFormPerson(db, individual));
        return form;
    }
    QString spouse;
    // value(0) gives an empty name when no spouse is listed, and the form then has one partner
    // only.
    if (start == FormStart::WithSpouse && found) spouse = listed(row, Relation::Spouses).value(0);
    // A person recorded as female takes the second place, where the mother is expected; anyone
    // else, also a name without a record, takes the first.
    return female ? ReadFamilyForm(db, spouse, individual) : ReadFamilyForm(db, individual, spouse);
}
