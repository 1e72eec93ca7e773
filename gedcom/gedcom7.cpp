/*
 * Turns a record of older GEDCOM lines into one that fits the GEDCOM 7.0 tables, and can put
 * inline sources and media back in place afterwards. A record is unfolded into a tree of nodes,
 * its 5.5.1 forms are first renamed or reshaped, and the result is then held to the tables; the
 * tree is flattened to lines again at the end. What fits nowhere is kept under an extension tag,
 * and a node is removed by clearing its tag. Sources and media written inline become records of
 * their own, kept in the object with the ids and extension tags it has made, so one object has to
 * serve all the records that share ids. Notices for the user collect in `left`.
 */
#include "gedcom7.h"

#include "gedcom7date.h"
#include "gedcom7forms.h"
#include "languages551.h"
#include "gedcom7tables.h"

#include <QRegularExpression>
#include <QSet>

// One line with the lines below it. The field order matters, since nodes are built throughout with
// brace lists of xref, tag, value, pointer and children.
struct Gedcom70::Node {
    QString xref, tag, value;
    bool pointer = false;
    std::vector<Node> children;

    // A cleared tag marks the node as removed. Nodes are never erased from `children`, so loops
    // over a parent's children keep valid references while lines are being dropped.
    bool dropped() const { return tag.isEmpty(); }
    // Dropped children count as absent, so a line whose whole content has been dropped becomes
    // empty itself. A pointer is not empty, whatever its value.
    bool empty() const
    {
        return !pointer && value.isEmpty() &&
               std::none_of(children.begin(), children.end(), [](const Node& c) { return !c.dropped(); });
    }
    // Gives the first child of that tag, or null. The pointer goes into `children` and is lost as
    // soon as a line is added to this node.
    Node* child(const QString& t)
    {
        for (Node& c : children) {
            if (c.tag == t) return &c;
        }
        return nullptr;
    }
};

namespace
{

using Node = Gedcom70::Node;

// The standard's tables, read once.
struct Structures {
    struct Count {
        // The structure type of the substructure, not its tag.
        QString type;
        bool required, many;
    };
    // Records have an empty superstructure, so their keys begin with the tab.
    QHash<QString, QString> sub; // superstructure type, a tab and a tag -> structure type
    QHash<QString, std::vector<Count>> counts;
    QHash<QString, QString> payload;
    QHash<QString, QSet<QString>> values; // structure type -> the tags of its enumeration

    // An empty result means the tag has no place below that superstructure.
    QString type(const QString& super, const QString& tag) const
    {
        return sub.value(super + QLatin1Char('\t') + tag);
    }
    // Null when the tables give no count for the pair; callers then set no limit. The pointer
    // stays good because the tables do not change once built.
    const Count* count(const QString& super, const QString& type) const
    {
        const auto it = counts.constFind(super);
        if (it == counts.cend()) return nullptr;
        for (const Count& c : *it) {
            if (c.type == type) return &c;
        }
        return nullptr;
    }
};

// The first line of a table holds headings and is skipped. Cells are not trimmed, so an empty last
// cell survives; a blank line gives an empty list, which the size checks of the callers pass over.
std::vector<QStringList> rows(const char* table)
{
    std::vector<QStringList> out;
    const QStringList lines = QString::fromUtf8(table).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.push_back(lines[i].trimmed().isEmpty() ? QStringList() : lines[i].split(QLatin1Char('\t')));
    return out;
}

const Structures& structures()
{
    // A local static is built once, on first use, even when several threads arrive together.
    static const Structures s = [] {
        Structures made;
        for (const QStringList& r : rows(Substructures7)) {
            if (r.size() == 3) made.sub.insert(r[0] + QLatin1Char('\t') + r[1], r[2]);
        }
        for (const QStringList& r : rows(Cardinalities7)) {
            // "{1:M}" is required and may repeat; "{0:1}" is neither.
            if (r.size() == 3)
                made.counts[r[0]].push_back({r[1], r[2].startsWith(QLatin1String("{1")),
                                             r[2].endsWith(QLatin1String("M}"))});
        }
        for (const QStringList& r : rows(Payloads7))
            made.payload.insert(r.value(0), r.value(1));
        QHash<QString, QSet<QString>> sets;
        for (const QStringList& r : rows(EnumerationSets7)) {
            // Keeps what follows the last slash and then the last hyphen: a value ending in
            // "/enum-HUSB" gives HUSB, the form a payload is written in.
            if (r.size() == 2) sets[r[0]].insert(r[1].section(QLatin1Char('/'), -1).section(QLatin1Char('-'), -1));
        }
        // Comes after the loop that fills `sets`, because each structure type takes a copy of its
        // finished set here.
        for (const QStringList& r : rows(Enumerations7)) {
            if (r.size() == 2) made.values.insert(r[0], sets.value(r[1]));
        }
        return made;
    }();
    return s;
}

const QString Xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema#");

bool matches(const QRegularExpression& re, const QString& s)
{
    return re.match(s).hasMatch();
}

} // namespace

// `recordTag` gives the tag of the record with an id, or an empty string when there is none. It
// has to be the 7.0 tag, as payload compares it with the record name in the structure type.
Gedcom70::Gedcom70(std::function<QString(const QString&)> recordTag) : m_recordTag(std::move(recordTag)) {}

// Records made during the conversion are looked up first, since the caller's function need not
// know them. An empty result is what marks a pointer as dangling.
QString Gedcom70::tagOf(const QString& xref) const
{
    if (const auto it = m_addedTags.constFind(xref); it != m_addedTags.cend()) return *it;
    return m_recordTag(xref);
}

// The serial runs on across kinds and is raised before each try, so an id is not handed out twice
// even while the record it was made for is still unregistered. Ids already in use are stepped
// over: if S_1 names a record, the next try is S_2.
QString Gedcom70::newId(QChar kind)
{
    QString id;
    do
        id = QStringLiteral("%1_%2").arg(kind).arg(++m_serial);
    while (!tagOf(id).isEmpty());
    return id;
}

namespace
{

// Recursive copy of line i and the lines below it, in their order.
Node tree(const GedcomRecord& r, int i)
{
    const GedcomLine& l = r.at(i);
    Node n{l.xref, l.tag, l.value, l.pointer, {}};
    for (const int c : r.children(i))
        n.children.push_back(tree(r, c));
    return n;
}

// Levels are counted anew from the depth in the tree, so lines moved to another parent come out
// right. A dropped node takes everything below it along, and an id is written only at level 0.
void flatten(const Node& n, int level, GedcomRecord& out)
{
    if (n.dropped()) return;
    GedcomLine l;
    l.level = level;
    l.xref = level == 0 ? n.xref : QString();
    l.tag = n.tag;
    l.value = n.value;
    l.pointer = n.pointer;
    out.append(std::move(l));
    for (const Node& c : n.children)
        flatten(c, level + 1, out);
}

GedcomRecord recordOf(const Node& n)
{
    GedcomRecord r;
    flatten(n, 0, r);
    r.close();
    return r;
}

const QString Quendry = QStringLiteral("https://quendry.org/terms/");

} // namespace

// The upgrade has to come first: the tables know only 7.0 tags, so a RELA or ROMN still under its
// old name would be turned into an extension. Records made of inline sources and media are not put
// into `record`; they gather in `m_added`.
void Gedcom70::convert(GedcomRecord& record, QStringList& left)
{
    if (record.lines().empty()) return;
    Node root = tree(record, 0);
    upgrade(root, {}, 0, left);
    legalizeRecord(root, left);
    record = recordOf(root);
}

namespace
{

// Children are done before the node itself, so the lines brought in from a record are not searched
// for pointers in turn, and records that point at each other cannot cause an endless descent.
void inlineAgain(Node& n, const QHash<QString, GedcomRecord>& inlined)
{
    for (Node& c : n.children)
        inlineAgain(c, inlined);
    const auto it = n.pointer && (n.tag == QLatin1String("SOUR") || n.tag == QLatin1String("OBJE"))
                        ? inlined.constFind(n.value)
                        : inlined.cend();
    if (it == inlined.cend()) return;
    const Node record = tree(*it, 0);
    n.pointer = false;
    // Cleared before the loop below, where an empty value means that no description has been taken
    // yet.
    n.value.clear();
    std::vector<Node> children;
    for (const Node& c : record.children) {
        // The mark addRecord set has done its work and must not show in the inline form.
        if (c.tag == InlineTag) continue;
        // The first NOTE with text is the description that inlineSource stored there, and becomes
        // the value of the SOUR line again; later notes stay as lines below.
        if (n.tag == QLatin1String("SOUR") && c.tag == QLatin1String("NOTE") && n.value.isEmpty())
            n.value = c.value;
        else
            children.push_back(c);
    }
    for (Node& c : n.children) {
        if (n.tag == QLatin1String("SOUR") && c.tag == QLatin1String("DATA")) {
            // Undoes the DATA line of a citation: its TEXT and other lines move up to stand
            // directly below SOUR.
            for (Node& text : c.children)
                children.push_back(std::move(text));
        } else {
            children.push_back(std::move(c));
        }
    }
    n.children = std::move(children);
}

} // namespace

void InlineAgain(GedcomRecord& record, const QHash<QString, GedcomRecord>& inlined)
{
    if (record.lines().empty() || inlined.isEmpty()) return;
    Node root = tree(record, 0);
    inlineAgain(root, inlined);
    record = recordOf(root);
}

// Makes the record legal and stores it. Any inline source or media within it has been added
// already, during its upgrade, and so stands earlier in `m_added`.
void Gedcom70::addRecord(Node&& record, QStringList& left)
{
    record.children.push_back({{}, InlineTag, QStringLiteral("Y"), false, {}});
    m_made.insert(InlineTag, QStringLiteral("inline"));
    // The id must be known before the record is made legal, or a pointer to it from its own lines
    // would be voided.
    m_addedTags.insert(record.xref, record.tag);
    legalizeRecord(record, left);
    // Said again because legalizeRecord may have changed the tag to an extension; pointers checked
    // later are compared with the final one.
    m_addedTags.insert(record.xref, record.tag);
    m_added.push_back(recordOf(record));
}

// An inline source becomes a record of its description; its text goes into the citation's DATA.
void Gedcom70::inlineSource(Node& n, QStringList& left)
{
    Node source{newId(QLatin1Char('S')), QStringLiteral("SOUR"), {}, false, {}};
    // Without a description the record holds no NOTE, only the mark addRecord gives it.
    if (!n.value.isEmpty()) source.children.push_back({{}, QStringLiteral("NOTE"), n.value, false, {}});
    Node data{{}, QStringLiteral("DATA"), {}, false, {}};
    std::vector<Node> kept;
    for (Node& c : n.children) {
        if (c.tag == QLatin1String("TEXT"))
            data.children.push_back(std::move(c));
        else
            kept.push_back(std::move(c));
    }
    // DATA goes in after the first kept line, or alone when nothing was kept.
    if (!data.children.empty()) kept.insert(kept.begin() + (kept.empty() ? 0 : 1), std::move(data));
    n.value = source.xref;
    n.pointer = true;
    n.children = std::move(kept);
    // Level 0 keeps the new SOUR from being taken for an inline source again. The lines left below
    // the citation are upgraded by the caller, which goes through its children next.
    upgrade(source, {}, 0, left);
    addRecord(std::move(source), left);
}

// Inline media become a record of their files and notes; the title stays with the link.
void Gedcom70::inlineMedia(Node& n, QStringList& left)
{
    Node media{newId(QLatin1Char('O')), QStringLiteral("OBJE"), {}, false, {}};
    std::vector<Node> link;
    const Node* form = nullptr;
    for (Node& c : n.children) {
        // Found in a pass of its own, as FORM may stand after the FILE it describes. With several
        // FORM lines the last one counts.
        if (c.tag == QLatin1String("FORM")) form = &c;
    }
    for (Node& c : n.children) {
        if (c.tag == QLatin1String("TITL")) {
            link.push_back(std::move(c));
        } else if (c.tag == QLatin1String("FORM")) {
            // Left where it is and not moved, because `form` points at it and later FILE lines may
            // still copy it.
            continue;
        } else {
            // In 7.0 the format belongs to each file. FORM jpg beside two FILE lines is copied
            // below both, except where a FILE has a FORM of its own.
            if (c.tag == QLatin1String("FILE") && form && !c.child(QStringLiteral("FORM")))
                c.children.push_back(*form);
            media.children.push_back(std::move(c));
        }
    }
    n.value = media.xref;
    n.pointer = true;
    n.children = std::move(link);
    // Runs after FORM has moved below FILE, since only there does upgrade turn a format into a
    // media type.
    upgrade(media, {}, 0, left);
    addRecord(std::move(media), left);
}

// Gives 5.5.1 lines their 7.0 tag and shape without asking the tables. It works from the top down,
// and `parent` is the tag the superstructure has after its own change; level 0 means a record.
void Gedcom70::upgrade(Node& n, const QString& parent, int level, QStringList& left)
{
    // A copy, as the branches change `n.tag` and some still need the old one.
    const QString tag = n.tag;
    if (tag == QLatin1String("NOTE") && (level == 0 || n.pointer)) {
        n.tag = QStringLiteral("SNOTE");
    } else if ((tag == QLatin1String("RIN") || tag == QLatin1String("AFN")) && level > 0 && !n.pointer) {
        n.tag = QStringLiteral("EXID");
        // The old tag is kept at the end of the TYPE, so that RIN and AFN can be told apart once
        // both are EXID.
        n.children.push_back({{}, QStringLiteral("TYPE"), Quendry + tag, false, {}});
    } else if ((tag == QLatin1String("ROMN") || tag == QLatin1String("FONE")) && level > 0) {
        n.tag = QStringLiteral("TRAN");
        for (Node& c : n.children) {
            // Renamed to an extension tag so the kind of romanization or phonetic form is kept,
            // while LANG carries what 7.0 has a place for.
            if (c.tag == QLatin1String("TYPE")) c.tag = QStringLiteral("_TYPE");
        }
        n.children.insert(n.children.begin(), {{}, QStringLiteral("LANG"),
                                               tag == QLatin1String("ROMN") ? QStringLiteral("und-Latn")
                                                                            : QStringLiteral("und-fonipa"),
                                               false, {}});
    } else if (tag == QLatin1String("DIV") && !n.pointer &&
               (n.value.trimmed().toUpper() == QLatin1String("N") || n.value.trimmed().toUpper() == QLatin1String("NO"))) {
        // "Not divorced".
        n.tag = QStringLiteral("NO");
        n.value = QStringLiteral("DIV");
    } else if (tag == QLatin1String("SOUR") && level > 0 && !n.pointer) {
        inlineSource(n, left);
    } else if (tag == QLatin1String("OBJE") && level > 0 && !n.pointer && n.value.isEmpty() &&
               n.child(QStringLiteral("FILE"))) {
        inlineMedia(n, left);
    } else if (tag == QLatin1String("FORM") && parent == QLatin1String("FILE")) {
        // `parent` restricts this to a FORM below FILE; other FORM lines, such as that of a place,
        // are left alone.
        n.value = MediaTypeOf70(n.value);
        for (Node& c : n.children) {
            if (c.tag == QLatin1String("TYPE")) c.tag = QStringLiteral("MEDI");
            // Enumeration values of 7.0 are upper case, so "photo" becomes PHOTO. A value starting
            // with an underscore is an extension and keeps its spelling.
            if (c.tag == QLatin1String("MEDI") && !c.value.startsWith(QLatin1Char('_'))) c.value = c.value.toUpper();
        }
    } else if (tag == QLatin1String("ASSO")) {
        if (Node* rela = n.child(QStringLiteral("RELA"))) {
            rela->tag = QStringLiteral("ROLE");
            // The text is copied before the value is overwritten: RELA godfather becomes ROLE
            // OTHER with PHRASE godfather.
            rela->children.push_back({{}, QStringLiteral("PHRASE"), rela->value, false, {}});
            rela->value = QStringLiteral("OTHER");
        } else if (!n.child(QStringLiteral("ROLE"))) {
            // 7.0 requires a ROLE below ASSO; without one legalize would refuse the whole line.
            n.children.push_back({{}, QStringLiteral("ROLE"), QStringLiteral("OTHER"), false, {}});
        }
    }
    for (Node& c : n.children)
        upgrade(c, n.tag, level + 1, left);
}

// Used for extension lines, whose content the tables do not describe: only pointers and empty
// lines are put right. The node itself is not dropped here, that is left to the caller.
void Gedcom70::voidDangling(Node& n, QStringList& left)
{
    if (n.pointer && n.value != QLatin1String("VOID") && tagOf(n.value).isEmpty()) {
        left << QStringLiteral("%1 @%2@ names no record; written as @VOID@").arg(n.tag, n.value);
        n.value = QStringLiteral("VOID");
    }
    for (Node& c : n.children)
        voidDangling(c, left);
    // An extension line without a value or a line below says nothing, which the standard does not allow.
    for (Node& c : n.children) {
        // Runs after the descent, so a chain of lines that say nothing collapses from the bottom
        // up.
        if (c.empty()) c.tag.clear();
    }
}

// The last resort for a line without a legal place: it keeps its content under an extension tag.
// The lines below keep their tags and are not held to the tables.
void Gedcom70::toExtension(Node& n, QStringList& left)
{
    if (!IsExtensionTag70(n.tag)) {
        const QString tag = ExtensionTag70(n.tag);
        left << QStringLiteral("%1 has no place in GEDCOM 7.0 here; written as %2").arg(n.tag, tag);
        // The first tag written under an extension tag stays as its meaning.
        if (!m_made.contains(tag)) m_made.insert(tag, n.tag);
        n.tag = tag;
    }
    voidDangling(n, left);
    if (n.empty()) n.tag.clear();
}

// A header is only checked below its own line, so it cannot itself become an extension. Other
// records are looked up under the empty superstructure.
void Gedcom70::legalizeRecord(Node& n, QStringList& left)
{
    if (n.tag == QLatin1String("HEAD")) {
        legalizeChildren(n, QStringLiteral("HEAD"), left);
        return;
    }
    const QString type = structures().type({}, n.tag);
    if (type.isEmpty() || type == QLatin1String("TRLR") || !legalize(n, type, left)) toExtension(n, left);
}

// Holds a node to one structure type. False means it cannot be made to fit, and the caller then
// turns it into an extension; true may also leave it dropped.
bool Gedcom70::legalize(Node& n, const QString& type, QStringList& left)
{
    // The payload comes before the children, because it can add a NOTE or PHRASE that has to be
    // checked with them.
    if (!payload(n, type, left)) return false;
    legalizeChildren(n, type, left);
    const Structures& s = structures();
    for (const Structures::Count& c : s.counts.value(type)) {
        if (!c.required) continue;
        // Counted after the children were made legal, so a required line that became an extension
        // or was dropped no longer satisfies the count.
        const bool held = std::any_of(n.children.begin(), n.children.end(), [&](const Node& child) {
            return !child.dropped() && s.type(type, child.tag) == c.type;
        });
        if (!held) return false;
    }
    if (n.empty()) {
        // An event with nothing below it needs the Y to say that it happened; other empty
        // structures are dropped.
        if (s.payload.value(type) == QLatin1String("Y|<NULL>"))
            n.value = QStringLiteral("Y");
        else
            n.tag.clear();
    }
    return true;
}

void Gedcom70::legalizeChildren(Node& n, const QString& type, QStringList& left)
{
    const Structures& s = structures();
    // How many legal lines of each structure type have been kept so far.
    QHash<QString, int> seen;
    for (Node& c : n.children) {
        if (c.dropped()) continue;
        if (IsExtensionTag70(c.tag)) {
            voidDangling(c, left);
            if (c.empty()) c.tag.clear();
            continue;
        }
        // A second partner of one role takes the other: 7.0 names partners, not sexes.
        if (type == QLatin1String("record-FAM") && seen.value(s.type(type, c.tag)) > 0) {
            const QString other = c.tag == QLatin1String("HUSB")   ? QStringLiteral("WIFE")
                                  : c.tag == QLatin1String("WIFE") ? QStringLiteral("HUSB")
                                                                   : QString();
            // With HUSB, HUSB the second finds no WIFE yet and becomes one. With HUSB, WIFE, HUSB
            // the third finds both places taken, keeps its tag and fails the count below.
            if (!other.isEmpty() && seen.value(s.type(type, other)) == 0) {
                // Said below it, so that a 5.5.1 export gives the role back.
                c.children.push_back({{}, FormerTag, c.tag, false, {}});
                m_made.insert(FormerTag, QStringLiteral("tag"));
                c.tag = other;
            }
        }
        const QString childType = s.type(type, c.tag);
        if (childType.isEmpty() || !legalize(c, childType, left)) {
            toExtension(c, left);
            continue;
        }
        // A dropped line does not use up the place of a later one of the same type.
        if (c.dropped()) continue;
        const Structures::Count* count = s.count(type, childType);
        // The first line of a type that may stand only once keeps its place and later ones become
        // extensions. Lines that failed above never reach this count.
        if (seen[childType]++ > 0 && count && !count->many) toExtension(c, left);
    }
}

// The payload held to the structure's type; false when it cannot be.
bool Gedcom70::payload(Node& n, const QString& type, QStringList& left)
{
    const Structures& s = structures();
    // Decides the checks below; a kind none of them knows is refused at the end.
    const QString kind = s.payload.value(type);
    if (kind.isEmpty()) return !n.pointer && n.value.isEmpty();
    if (kind == QLatin1String("Y|<NULL>")) {
        if (n.pointer) return false;
        if (n.value.isEmpty() || n.value == QLatin1String("Y")) return true;
        if (s.type(type, QStringLiteral("NOTE")).isEmpty()) return false;
        // BIRT with the text "at home" becomes BIRT with NOTE "at home", marked as a former
        // payload. The NOTE below then says that the event took place, so no Y is needed.
        Node note{{}, QStringLiteral("NOTE"), n.value, false, {}};
        note.children.push_back({{}, PayloadTag, QStringLiteral("Y"), false, {}});
        m_made.insert(PayloadTag, QStringLiteral("payload"));
        n.children.insert(n.children.begin(), std::move(note));
        n.value.clear();
        return true;
    }
    if (kind.startsWith(QLatin1String("@<"))) {
        if (!n.pointer) return false;
        // Strips the "@<" and ">@" and takes what follows the first hyphen: "@<record-INDI>@"
        // gives INDI.
        const QString want = kind.mid(2, kind.size() - 4).section(QLatin1Char('-'), 1);
        if (n.value != QLatin1String("VOID") && tagOf(n.value) != want) {
            left << QStringLiteral("%1 @%2@ names no %3 record; written as @VOID@").arg(n.tag, n.value, want);
            n.value = QStringLiteral("VOID");
        }
        return true;
    }
    if (n.pointer) return false;
    QString& v = n.value;
    // Takes a converted value and puts the text that did not fit into PHRASE. A PHRASE already
    // there is kept. Where the type allows no PHRASE, the value has to stand without it.
    const auto phrased = [&](const Phrased& p) {
        const QString given = v;
        v = p.value;
        if (p.phrase.isEmpty()) return true;
        if (s.type(type, QStringLiteral("PHRASE")).isEmpty()) return !v.isEmpty();
        if (!n.child(QStringLiteral("PHRASE")))
            n.children.insert(n.children.begin(), {{}, QStringLiteral("PHRASE"), p.phrase, false, {}});
        else if (v.isEmpty())
            left << QStringLiteral("%1 %2 has no GEDCOM 7.0 form; left out beside its PHRASE").arg(n.tag, given);
        return true;
    };
    if (kind == Xsd + QLatin1String("string")) return true;
    // Compares with the ASCII digits, as QChar::isDigit would also take digits of other scripts.
    if (kind == Xsd + QLatin1String("nonNegativeInteger"))
        return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (kind == Xsd + QLatin1String("Language")) {
        // A language 5.5.1 names, by its tag.
        if (const QString tag = LanguageTag70(v); !tag.isEmpty()) v = tag;
        return IsLanguage70(v);
    }
    if (kind == Xsd + QLatin1String("anyURI")) return IsUri70(v);
    if (kind == QLatin1String("http://www.w3.org/ns/dcat#mediaType")) return IsMediaType70(v);
    if (kind == QLatin1String("type-Enum") || kind == QLatin1String("type-List#Enum")) {
        const QSet<QString> values = s.values.value(type);
        QStringList items = kind == QLatin1String("type-Enum") ? QStringList{v} : v.split(QLatin1Char(','));
        for (QString& item : items) {
            item = item.trimmed();
            // Extension values are allowed in any enumeration.
            if (IsExtensionTag70(item) || values.contains(item)) continue;
            if (values.contains(item.toUpper())) {
                // Only values that are legal in upper case are changed; others keep their spelling
                // for the phrase.
                item = item.toUpper();
            } else if (items.size() == 1 && values.contains(QStringLiteral("OTHER")) &&
                       !s.type(type, QStringLiteral("PHRASE")).isEmpty() && !item.isEmpty()) {
                // A single unknown value becomes OTHER with the text as PHRASE. In a list of
                // several this is not done, as one PHRASE could not tell which item it belongs to.
                n.children.insert(n.children.begin(), {{}, QStringLiteral("PHRASE"), item, false, {}});
                item = QStringLiteral("OTHER");
            } else {
                return false;
            }
        }
        v = items.join(QStringLiteral(", "));
        return true;
    }
    if (kind == QLatin1String("type-List#Text")) {
        v = Place70(v);
        return true;
    }
    if (kind == QLatin1String("type-Name")) {
        v.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        // A name has either no slashes or one pair around the surname. "John /Smith" loses its
        // single slash; "A /B/ C/" keeps the first two and loses the third.
        if (v.count(QLatin1Char('/')) != 0 && v.count(QLatin1Char('/')) != 2) {
            const qsizetype first = v.indexOf(QLatin1Char('/'));
            const qsizetype second = v.indexOf(QLatin1Char('/'), first + 1);
            for (qsizetype i = v.size() - 1; i >= 0; --i) {
                if (v[i] == u'/' && (second < 0 || (i != first && i != second))) v[i] = u' ';
            }
        }
        if (v.trimmed().isEmpty()) v = QStringLiteral("//");
        return true;
    }
    if (kind == QLatin1String("type-Age")) return phrased(Age70(v));
    if (kind == QLatin1String("type-Time")) {
        // \A and \z are used because $ would also match before a line break at the end. 9:05 and
        // 23:59:59.5Z pass, 24:00 does not.
        static const QRegularExpression time(
            QStringLiteral("\\A(?:[0-9]|[01][0-9]|2[0-3]):[0-5][0-9](?::[0-5][0-9](?:\\.[0-9]+)?)?Z?\\z"));
        return matches(time, v);
    }
    if (kind == QLatin1String("type-Date")) return phrased(Date70(v));
    if (kind == QLatin1String("type-Date#period")) {
        const Phrased p = Date70(v);
        // The kind is checked before `phrased` writes to the value, so a date that is no period
        // leaves the node unchanged.
        return IsDate70(p.value, DateKind::Period) && phrased(p);
    }
    if (kind == QLatin1String("type-Date#exact")) {
        const Phrased p = Date70(v);
        v = p.value;
        return IsDate70(v, DateKind::Exact);
    }
    if (kind == QLatin1String("type-FilePath")) {
        v = FilePath70(v);
        return !v.isEmpty();
    }
    if (kind == QLatin1String("type-Latitude") || kind == QLatin1String("type-Longitude")) {
        const bool latitude = kind == QLatin1String("type-Latitude");
        static const QRegularExpression lat(QStringLiteral("\\A[NS](90|[0-8]?[0-9])(\\.[0-9]+)?\\z"));
        static const QRegularExpression lon(QStringLiteral("\\A[EW](180|1[0-7][0-9]|0?[0-9]?[0-9])(\\.[0-9]+)?\\z"));
        // The pattern lets N90.5 through; the number after the letter is compared as well to keep
        // the value within 90 or 180 degrees.
        return matches(latitude ? lat : lon, v) && v.mid(1).toDouble() <= (latitude ? 90 : 180);
    }
    if (kind == QLatin1String("type-TagDef")) {
        const QStringList parts = v.split(QLatin1Char(' '));
        // An extension tag, one space and the URI that defines it; a second space makes a third
        // part and is refused.
        return parts.size() == 2 && IsExtensionTag70(parts[0]) && IsUri70(parts[1]);
    }
    return false;
}
