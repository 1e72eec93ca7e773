#include "exporting.h"

// Each individual's INDI record: from the columns, or from what an import kept with the columns' changes.
namespace exporting
{

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString Exporter::placeText(const QString& place) const
{
    return is70() ? Place70(oneLine(place)) : oneLine(place);
}

// A note the remark or a kept line gives: a NOTE, or a pointer to a shared note.
bool isNote(const GedcomLine& l)
{
    const Tag tag = TagOf(l.tag);
    return tag == Tag::Note || (tag == Tag::Snote && l.pointer);
}

QString lineBreaks(QString text)
{
    const auto control = [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); };
    // Most remarks hold none: shared as they are, without a copy.
    if (std::none_of(text.cbegin(), text.cend(), control)) return text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar& c : text) {
        if (control(c)) c = QLatin1Char(' ');
    }
    return text;
}

// The NAME value of a name that needs none of SplitName's work on a QString, written from its UTF-8
// bytes: single blanks between its words, no slash, no line break or other control, nothing beyond ASCII
// that might be a blank (the lead bytes of U+0085, U+00A0, U+1680, U+2000 to U+205F and U+3000), and not
// ending in a parenthesis, which might be an import's distinction. The bytes come from a QString, so they
// are valid UTF-8.
bool plainNameValue(QByteArrayView name, QVarLengthArray<char, 256>& value)
{
    if (name.isEmpty() || name.front() == ' ' || name.back() == ' ' || name.back() == ')') return false;
    qsizetype lastBlank = -1, blanks = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<uchar>(name[i]);
        if (c < 0x20 || c == '/' || c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3) return false;
        if (c == ' ') {
            if (name[i - 1] == ' ') return false;
            ++blanks;
            lastBlank = i;
        }
    }
    // As SplitName reads a suffix: after at least two other words.
    const auto isSuffix = [](QByteArrayView word) {
        const QByteArrayView bare = word.endsWith('.') ? word.chopped(1) : word;
        for (const char* title : {"Jr", "JR", "jr", "Sr", "SR", "sr", "Esq"}) {
            if (bare == QByteArrayView(title)) return true;
        }
        return word.size() >= 2 &&
               std::all_of(word.begin(), word.end(), [](char c) { return c == 'I' || c == 'V' || c == 'X'; });
    };
    QByteArrayView rest = name, suffix;
    if (blanks >= 2 && isSuffix(name.sliced(lastBlank + 1))) {
        suffix = name.sliced(lastBlank + 1);
        rest = name.first(lastBlank);
    }
    const qsizetype surnameAt = rest.lastIndexOf(' ') + 1;
    const auto add = [&](QByteArrayView bytes) { value.append(bytes.data(), bytes.size()); };
    if (surnameAt > 0) {
        add(rest.first(surnameAt));
    }
    add("/");
    add(rest.sliced(surnameAt));
    add("/");
    if (!suffix.isEmpty()) {
        add(" ");
        add(suffix);
    }
    return true;
}

// A name an import made distinct ("Patrick Kennedy (1823)") without the part in parentheses, when another
// individual bears the name without it or it is "Unknown": the distinction is needed only in a family file.
QString Exporter::nameAsGiven(int p) const
{
    // Each thread that formats parts has its own pattern, so that matching never waits on another thread.
    static thread_local const QRegularExpression distinct(QStringLiteral("\\A(.*\\S) \\([^()]+\\)\\z"));
    const QString name = m_names.at(p);
    if (!name.endsWith(QLatin1Char(')'))) return name;
    const auto m = distinct.match(name);
    if (!m.hasMatch()) return name;
    const QString base = m.captured(1);
    return base == UnknownPartner || m_names.find(base) != NoOne ? base : name;
}

// "/" marks the surname in a GEDCOM name, so a name that holds one is written there with blanks for its
// slashes and kept exactly in the GIVN and SURN parts, which an import prefers when they agree.
void Exporter::writeName(GedcomWriter& out, int p, Said& said) const
{
    // A name that no record bears has no date, so it may be alive.
    const bool living = m_options.living == LivingPrivacy::Surname && m_living &&
                        (!isRecord(p) || m_living->recordMayBeAlive(p));
    if (!living) {
        QVarLengthArray<char, 256> value;
        if (plainNameValue(m_names.utf8(p), value)) {
            out.textUtf8(1, TagText(Tag::Name), {value.data(), value.size()});
            return;
        }
    }
    const GedcomName name = SplitName(oneLine(nameAsGiven(p)));
    if (living) {
        out.text(1, TagText(Tag::Name), SplitName(QStringLiteral("Living ") + name.surname).value);
        return;
    }
    out.text(1, TagText(Tag::Name), name.value);
    if (!name.slashed) return;
    if (!name.given.isEmpty()) out.text(2, TagText(Tag::Givn), name.given);
    out.text(2, TagText(Tag::Surn), name.surname);
    if (!name.suffix.isEmpty()) out.text(2, TagText(Tag::Nsfx), name.suffix);
    say(said, p, QStringLiteral("the name holds \"/\", which marks the surname in GEDCOM; written as "
                                 "NAME %1, the exact name in GIVN and SURN")
                      .arg(name.value));
}

// No sex known writes no SEX line, as for a name only a relation holds, so that a second export of an
// imported family gives the same file.
void Exporter::writeSex(GedcomWriter& out, int p, const FieldValue& sex, QStringList& notes, Said& said) const
{
    if (!sex) return;
    const QString& text = *sex;
    out.text(1, TagText(Tag::Sex),
             text == QLatin1String("Male")     ? QStringLiteral("M")
             : text == QLatin1String("Female") ? QStringLiteral("F")
                                               : QStringLiteral("U"));
    if (text != QLatin1String("Male") && text != QLatin1String("Female")) {
        notes << QStringLiteral("Sex: ") + text;
        say(
            said, p,
            QStringLiteral("sex \"%1\" is neither Male nor Female; written as SEX U with a note").arg(text));
    }
}

// The day a date column holds; a text that is no date goes into a note.
std::optional<QDate> Exporter::dayOf(int r, const FieldValue& date, const QString& label, QStringList& notes,
                                     Said& said) const
{
    const auto day = date ? ParseDate(*date) : std::nullopt;
    if (date && !day) {
        notes << label + QStringLiteral(": ") + *date;
        say(said, r, QStringLiteral("\"%1\" in the %2 date is not a date; written into a note")
                          .arg(*date, label.toLower()));
    }
    return day;
}

void Exporter::writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                          const FieldValue& place, const QString& label, QStringList& notes, Said& said) const
{
    const auto day = dayOf(r, date, label, notes, said);
    const bool hasPlace = place && !QStringView(*place).trimmed().isEmpty();
    if (!day && !hasPlace) return;
    out.text(1, tag);
    if (day) out.textUtf8(2, TagText(Tag::Date), GedcomDateText(*day).bytes());
    if (hasPlace) out.text(2, TagText(Tag::Plac), placeText(*place));
}

// An ISO date column as ParseDate reads it, where it is one: nearly every date column.
std::optional<QDate> isoDay(QByteArrayView text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {};
    for (const auto& [part, from, to] : {std::tuple{0, 0, 4}, std::tuple{1, 5, 7}, std::tuple{2, 8, 10}}) {
        for (int i = from; i < to; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[part] = parts[part] * 10 + (text[i] - '0');
        }
    }
    const QDate day(parts[0], parts[1], parts[2]);
    if (parts[0] < 100 || !day.isValid()) return std::nullopt;
    return day;
}

void Exporter::writeSex(GedcomWriter& out, int p, const std::optional<QByteArrayView>& sex, QStringList& notes,
                        Said& said) const
{
    if (!sex) return;
    if (*sex == QByteArrayView("Male") || *sex == QByteArrayView("Female"))
        out.textUtf8(1, TagText(Tag::Sex), sex->first(1));
    else
        writeSex(out, p, FieldValue(QString::fromUtf8(*sex)), notes, said);
}

void Exporter::writeEvent(GedcomWriter& out, int r, const QString& tag, const std::optional<QByteArrayView>& date,
                          const std::optional<QByteArrayView>& place, const QString& label, QStringList& notes,
                          Said& said) const
{
    std::optional<QDate> day = date ? isoDay(*date) : std::nullopt;
    if (date && !day) day = dayOf(r, FieldValue(QString::fromUtf8(*date)), label, notes, said);
    const bool hasPlace = place && !IsBlankText(*place);
    if (!day && !hasPlace) return;
    out.text(1, tag);
    if (day) out.textUtf8(2, TagText(Tag::Date), GedcomDateText(*day).bytes());
    if (!hasPlace) return;
    // A place on one line, in the list form that 7.0 leaves as it is, is written from its bytes.
    const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    if (std::none_of(place->begin(), place->end(), lineEnd) && (!is70() || IsPlainPlaceList(*place)))
        out.textUtf8(2, TagText(Tag::Plac), *place);
    else
        out.text(2, TagText(Tag::Plac), placeText(QString::fromUtf8(*place)));
}

// A kept event with the column's date and place where they say something else: a typed day replaces a
// kept inexact date, an emptied column drops a kept exact one, and a date no column holds stays. Only an
// individual's events have a place column (place given, Null or not).
void Exporter::writeKeptEvent(GedcomWriter& out, const GedcomRecord& kept, int event,
                              std::optional<QDate> day, bool columnHolds,
                              const std::optional<FieldValue>& place) const
{
    WriteLine(out, kept.at(event));
    const int level = kept.at(event).level + 1;
    const bool hasPlace = place && *place && !QStringView(**place).trimmed().isEmpty();
    bool dated = false, placed = false;
    for (const int c : kept.children(event)) {
        const GedcomLine& l = kept.at(c);
        const Tag tag = TagOf(l.tag);
        if (tag == Tag::Date && !dated) {
            dated = true;
            const auto keptDay = ExactGedcomDate(l.value.simplified());
            if (!columnHolds || (day ? keptDay == day : !keptDay))
                WriteSubtree(out, kept, c);
            else if (day)
                out.text(level, TagText(Tag::Date), GedcomDate(*day));
        } else if (tag == Tag::Plac && !placed && place) {
            placed = true;
            if (hasPlace && **place == l.value.simplified())
                WriteSubtree(out, kept, c);
            else if (hasPlace)
                out.text(level, TagText(Tag::Plac), placeText(**place));
        } else {
            WriteSubtree(out, kept, c);
        }
    }
    if (!dated && day && columnHolds) out.text(level, TagText(Tag::Date), GedcomDate(*day));
    if (!placed && hasPlace) out.text(level, TagText(Tag::Plac), placeText(**place));
}

void Exporter::writeLinks(GedcomWriter& out, int p, const ListsByOwner& famc, const ListsByOwner& fams,
                          const QSet<int>& written) const
{
    for (int k = famc.start[static_cast<size_t>(p)]; k < famc.start[static_cast<size_t>(p) + 1]; ++k) {
        const int f = famc.items[static_cast<size_t>(k)];
        if (!written.contains(f)) writePointerTo(out, 1, TagText(Tag::Famc), 'F', f);
    }
    for (int k = fams.start[static_cast<size_t>(p)]; k < fams.start[static_cast<size_t>(p) + 1]; ++k) {
        const int f = fams.items[static_cast<size_t>(k)];
        if (!written.contains(~f)) writePointerTo(out, 1, TagText(Tag::Fams), 'F', f);
    }
}

void Exporter::writeIndividual(GedcomWriter& out, int p, const RecordFields* record, const ListsByOwner& famc,
                               const ListsByOwner& fams, Said& said) const
{
    writeRecordOf(out, 'I', p, TagText(Tag::Indi));
    writeName(out, p, said);
    if (record) {
        const RecordFields& r = *record;
        QStringList notes;
        writeSex(out, p, r.sex, notes, said);
        writeEvent(out, p, TagText(Tag::Birt), r.birthDay, r.bornPlace, QStringLiteral("Born"), notes, said);
        writeEvent(out, p, TagText(Tag::Deat), r.deathDay, r.deadPlace, QStringLiteral("Died"), notes, said);
        // 7.0 has no empty note. A remark without control characters needs no line breaks mended.
        const auto control = [](char c) { return static_cast<uchar>(c) < 0x20; };
        if (r.remark && !(is70() && r.remark->isEmpty())) {
            if (std::none_of(r.remark->begin(), r.remark->end(), control))
                out.textUtf8(1, TagText(Tag::Note), *r.remark);
            else
                out.text(1, TagText(Tag::Note), lineBreaks(QString::fromUtf8(*r.remark)));
        }
        for (const QString& note : notes)
            out.text(1, TagText(Tag::Note), lineBreaks(note));
    }
    writeLinks(out, p, famc, fams);
}

// The remark without the lines the import added to it, which the kept record says in its own way.
QString userRemark(const FieldValue& remark, const QString& added)
{
    QStringList lines = remark.value_or(QString()).split(QLatin1Char('\n'));
    for (const QString& line : added.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.removeOne(line);
    return lines.join(QLatin1Char('\n')).trimmed();
}

RemarkNotes Exporter::remarkNotes(const GedcomRecord& kept, const QString& remark) const
{
    RemarkNotes notes;
    QStringList rest = remark.split(QLatin1Char('\n'));
    for (const int c : kept.children(0)) {
        const GedcomLine& l = kept.at(c);
        if (!isNote(l)) continue;
        const QString text = l.pointer ? m_noteTexts.value(l.value) : l.value;
        if (QStringView(text).trimmed().isEmpty()) continue;
        const QStringList block = lineBreaks(text).split(QLatin1Char('\n'));
        for (qsizetype at = 0; at + block.size() <= rest.size(); ++at) {
            if (rest.mid(at, block.size()) != block) continue;
            rest.remove(at, block.size());
            notes.kept.insert(c);
            break;
        }
    }
    notes.rest = rest.join(QLatin1Char('\n')).trimmed();
    return notes;
}

// A name changed since the import, with what its kept NAME held below it: the pieces made to agree with
// the new name, the rest (nickname, married name, the name's sources and notes) as it was.
void Exporter::writeRenamed(GedcomWriter& out, int p, const GedcomRecord& kept, int nameLine,
                            const QString& before, Said& items) const
{
    const GedcomName name = SplitName(oneLine(nameAsGiven(p)));
    writeName(out, p, items);
    const QStringList words = oneLine(nameAsGiven(p)).simplified().split(QLatin1Char(' '));
    QStringList adjusted, dropped;
    for (const int c : kept.children(nameLine)) {
        const GedcomLine& l = kept.at(c);
        if (!IsNamePiece(l.tag)) {
            WriteSubtree(out, kept, c);
            continue;
        }
        if (name.slashed) continue; // writeName gave the exact pieces
        const Tag tag = TagOf(l.tag);
        const QString value = tag == Tag::Givn   ? name.given
                              : tag == Tag::Surn ? name.surname
                              : tag == Tag::Nsfx ? name.suffix
                              : words.contains(l.value.simplified()) ? l.value
                                                                   : QString();
        if (value.isEmpty()) {
            dropped << l.tag;
        } else {
            out.text(l.level, l.tag, value);
            if (value != l.value) adjusted << l.tag;
        }
    }
    QStringList said;
    if (!adjusted.isEmpty()) said << adjusted.join(QStringLiteral(", ")) + QStringLiteral(" made to agree with it");
    if (!dropped.isEmpty()) said << dropped.join(QStringLiteral(", ")) + QStringLiteral(" left out");
    if (!said.isEmpty())
        say(items, p, QStringLiteral("the name was \"%1\" when imported; %2").arg(before, said.join(QStringLiteral("; "))));
}

// The kept record line by line, each line the columns hold taken from them where the user changed it;
// the links to families come after, as the families were built.
void Exporter::writeKeptIndividual(GedcomWriter& out, int p, const IndividualRecord& r, const KeptRecord& kept,
                                   const GedcomRecord& lines, const ListsByOwner& famc, const ListsByOwner& fams,
                                   Said& items) const
{
    out.record(xrefOfPerson(p), TagText(Tag::Indi));
    QStringList notes;
    const bool remarkAsImported = r.remark == kept.remark;
    const RemarkNotes remark =
        remarkAsImported ? RemarkNotes() : remarkNotes(lines, userRemark(r.remark, kept.added));
    // Lines the import added that the user has since removed from the remark.
    QStringList removed;
    if (!remarkAsImported) {
        const QStringList now = r.remark.value_or(QString()).split(QLatin1Char('\n'));
        for (const QString& line : kept.added.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!now.contains(line)) removed << line;
        }
    }
    bool named = false, sexed = false, noted = false;
    int born = NoOne, died = NoOne;
    const auto birthDay = dayOf(p, r.birthDay, QStringLiteral("Born"), notes, items);
    const auto deathDay = dayOf(p, r.deathDay, QStringLiteral("Died"), notes, items);
    QSet<int> written; // families as child, and as partner complemented
    for (const int c : lines.children(0)) {
        const GedcomLine& l = lines.at(c);
        const Tag tag = TagOf(l.tag);
        if (tag == Tag::Name && !named) {
            named = true;
            const QString given = PersonalName(lines, c);
            if (given == nameAsGiven(p) || given == m_names.at(p) ||
                (given.isEmpty() && IsNamelessName(m_names.at(p))))
                WriteSubtree(out, lines, c);
            else
                writeRenamed(out, p, lines, c, given, items);
        } else if (tag == Tag::Name &&
                   removed.contains(QStringLiteral("Also known as: ") + PersonalName(lines, c))) {
            // The user removed the name from the remark.
        } else if (tag == Tag::Sex && !sexed) {
            sexed = true;
            if (r.sex)
                writeSex(out, p, r.sex, notes, items);
            else
                WriteSubtree(out, lines, c);
        } else if (tag == Tag::Birt && born == NoOne) {
            born = c;
            writeKeptEvent(out, lines, c, birthDay, true, r.bornPlace);
        } else if (tag == Tag::Deat && died == NoOne) {
            died = c;
            writeKeptEvent(out, lines, c, deathDay, true, r.deadPlace);
        } else if (isNote(l)) {
            if (remarkAsImported || remark.kept.contains(c)) {
                WriteSubtree(out, lines, c);
            } else if (!noted) {
                if (!remark.rest.isEmpty()) out.text(1, TagText(Tag::Note), lineBreaks(remark.rest));
                noted = true;
            }
        } else if ((tag == Tag::Famc || tag == Tag::Fams) && l.pointer && l.value == QLatin1String("VOID")) {
            // A family 7.0 knows of but cannot name goes back as it came.
            WriteSubtree(out, lines, c);
        } else if ((tag == Tag::Famc || tag == Tag::Fams) && l.pointer) {
            // A link with lines of its own goes back when the family does.
            const bool child = tag == Tag::Famc;
            const ListsByOwner& links = child ? famc : fams;
            for (int k = links.start[static_cast<size_t>(p)]; k < links.start[static_cast<size_t>(p) + 1];
                 ++k) {
                const int f = links.items[static_cast<size_t>(k)];
                if (xrefOfFamily(f) != l.value || written.contains(child ? f : ~f)) continue;
                written.insert(child ? f : ~f);
                WriteSubtree(out, lines, c);
                break;
            }
        } else {
            WriteSubtree(out, lines, c);
        }
    }
    if (!named && !IsNamelessName(m_names.at(p))) writeName(out, p, items);
    if (!sexed) writeSex(out, p, r.sex, notes, items);
    if (born == NoOne)
        writeEvent(out, p, TagText(Tag::Birt), r.birthDay, r.bornPlace, QStringLiteral("Born"), notes, items);
    if (died == NoOne)
        writeEvent(out, p, TagText(Tag::Deat), r.deathDay, r.deadPlace, QStringLiteral("Died"), notes, items);
    if (!noted && !remark.rest.isEmpty()) out.text(1, TagText(Tag::Note), lineBreaks(remark.rest));
    notes.removeDuplicates();
    for (const QString& note : notes)
        out.text(1, TagText(Tag::Note), lineBreaks(note));
    writeLinks(out, p, famc, fams, written);
}

} // namespace exporting
