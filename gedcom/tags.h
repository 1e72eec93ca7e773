#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <type_traits>

// The GEDCOM tags that the reader shares, the import reads into the family file's columns and the export
// writes from them, each once, with where it stands, what an import keeps of it and, in the comment that
// ends its row, the column it fills and the functions that read and write it. The reader, the import and
// the export look tags up here rather than spelling them: TagOf gives a tag's id for a switch, IsTag<>
// tells one tag, and TagText writes one. The reader gives each tag of the table as the table's own text,
// which TagOf knows by where it lies, so a line costs no more than comparing its tag with one text.
//
// Adding a tag: give it an id in `Tag` and a row in `TagTable` below, in the same order. A tag that is
// only to be kept or dropped in the header, or kept whole under a record, needs nothing more: the import
// keeps every line of an individual or family that it does not read, and the row's `kept` says the
// rest. A tag read into a column also needs its case in the handler named in its row.
enum class Tag : std::uint8_t {
    Other, // any tag not in the table
    Head, Trlr, Cont, Conc, Indi, Fam, Note, Snote, Subm, Subn, Obje, Repo,
    Sour, Vers, Gedc, Form, Char, Schma, SchemaTag, Copr, Lang,
    Name, Npfx, Givn, Spfx, Surn, Nsfx,
    Sex, Birt, Deat, Buri, Crem, Famc, Fams,
    Husb, Wife, Chil, Marr, Div, Even,
    Date, Plac, Type, Phrase,
};

// Where a tag stands, as bits: the records and structures it appears under.
enum TagPlace : std::uint8_t {
    AsRecord = 1,       // a level-0 record
    InHeader = 2,       // directly below HEAD
    InIndividual = 4,   // directly below INDI
    InFamily = 8,       // directly below FAM
    InEvent = 16,       // below BIRT, DEAT, MARR or the EVEN that ends a marriage
    InName = 32,        // below NAME: the pieces of a name, in the order they make it
    InSubmitter = 64,   // below the submitter record an export names
    InHeaderLine = 128, // below a line of the header (SOUR, GEDC, SCHMA)
};

// What an import keeps of a line of the tag as a record or directly below one, beyond the columns;
// a deeper line goes with the line above it.
enum class Kept : std::uint8_t {
    Never,     // the export writes its own
    Always,    // kept as it was read, when its record is kept
    Unplain,   // kept unless the export writes it as it stands from the columns
    WithLines, // kept only with lines below it; a bare one the links give back
    InSeven,   // kept from a 7.0 file only
    Foreign,   // kept unless it is, or points to, the submitter an export names
};

struct TagInfo {
    Tag tag;
    const char* text;
    std::uint8_t under; // TagPlace bits
    Kept kept;
};

// clang-format off
inline constexpr TagInfo TagTable[] = {
    // tag            text     appears under                              kept               the column it fills: read by / written by
    {Tag::Other,     "",      0,                                         Kept::Always},     // kept whole below INDI and FAM and as a record (a source, a repository), dropped from HEAD
    {Tag::Head,      "HEAD",  AsRecord,                                  Kept::Always},     // Importer::buildRecords / Exporter::writeHeader
    {Tag::Trlr,      "TRLR",  AsRecord,                                  Kept::Never},      // GedcomReader / Exporter::write
    {Tag::Cont,      "CONT",  0,                                         Kept::Always},     // a line break: GedcomReader folds it into the value above / GedcomWriter
    {Tag::Conc,      "CONC",  0,                                         Kept::Always},     // a long value continued: as CONT
    {Tag::Indi,      "INDI",  AsRecord,                                  Kept::Unplain},    // Importer::linkPerson, build / Exporter::writeIndividual
    {Tag::Fam,       "FAM",   AsRecord,                                  Kept::Unplain},    // Importer::readFamily, keptFamily / Exporter::writeFamily
    {Tag::Note,      "NOTE",  AsRecord | InHeader | InIndividual,        Kept::Always},     // Remark: Importer::readNotesAndEvents / Exporter::writeIndividual
    {Tag::Snote,     "SNOTE", AsRecord | InIndividual,                   Kept::Always},     // Remark, as NOTE
    {Tag::Subm,      "SUBM",  AsRecord | InHeader,                       Kept::Foreign},    // Importer::buildRecords / Exporter::writeHeader
    {Tag::Subn,      "SUBN",  AsRecord | InHeader,                       Kept::Foreign},    // as SUBM
    {Tag::Obje,      "OBJE",  AsRecord,                                  Kept::Always},     // kept whole; a 5.5.1 export gives each further file a record: Media551, OneFileEach
    {Tag::Repo,      "REPO",  AsRecord,                                  Kept::Always},     // kept whole; a private export writes it whoever points at it: writtenAlways
    {Tag::Sour,      "SOUR",  InHeader,                                  Kept::Never},      // Exporter::writeHeader
    {Tag::Vers,      "VERS",  InHeaderLine,                              Kept::Never},      // GedcomReader / Exporter::writeHeader
    {Tag::Gedc,      "GEDC",  InHeader,                                  Kept::InSeven},    // GedcomReader / Exporter::writeHeader; kept to tell a 7.0 file's records
    {Tag::Form,      "FORM",  InHeaderLine,                              Kept::Never},      // Exporter::writeHeader
    {Tag::Char,      "CHAR",  InHeader,                                  Kept::Never},      // GedcomReader / Exporter::writeHeader
    {Tag::Schma,     "SCHMA", InHeader,                                  Kept::Always},     // Importer::buildRecords / Exporter::write
    {Tag::SchemaTag, "TAG",   InHeaderLine,                              Kept::Always},     // below SCHMA, as SCHMA
    {Tag::Copr,      "COPR",  InHeader,                                  Kept::Always},     // Importer::buildRecords
    {Tag::Lang,      "LANG",  InHeader,                                  Kept::InSeven},    // Importer::buildRecords
    {Tag::Name,      "NAME",  InIndividual | InHeaderLine | InSubmitter, Kept::Unplain},    // Name: Importer::linkPerson / Exporter::writeName
    {Tag::Npfx,      "NPFX",  InName,                                    Kept::Always},     // Name: PersonalName / Exporter::writeRenamed
    {Tag::Givn,      "GIVN",  InName,                                    Kept::Always},     // Name: PersonalName / Exporter::writeName
    {Tag::Spfx,      "SPFX",  InName,                                    Kept::Always},     // Name: PersonalName / Exporter::writeRenamed
    {Tag::Surn,      "SURN",  InName,                                    Kept::Always},     // Name: PersonalName / Exporter::writeName
    {Tag::Nsfx,      "NSFX",  InName,                                    Kept::Always},     // Name: PersonalName / Exporter::writeName
    {Tag::Sex,       "SEX",   InIndividual,                              Kept::Unplain},    // Sex: Importer::buildSex / Exporter::writeSex
    {Tag::Birt,      "BIRT",  InIndividual,                              Kept::Unplain},    // Born, Born place: Importer::readNotesAndEvents / Exporter::writeEvent
    {Tag::Deat,      "DEAT",  InIndividual,                              Kept::Unplain},    // Died, Died place: as BIRT
    {Tag::Buri,      "BURI",  InIndividual,                              Kept::Always},     // kept whole; a private export takes it as a death: isDeath
    {Tag::Crem,      "CREM",  InIndividual,                              Kept::Always},     // as BURI
    {Tag::Famc,      "FAMC",  InIndividual,                              Kept::WithLines},  // Father, Mother, siblings: Importer::linkPerson / Exporter::writeLinks
    {Tag::Fams,      "FAMS",  InIndividual,                              Kept::WithLines},  // Spouses, children: as FAMC
    {Tag::Husb,      "HUSB",  InFamily,                                  Kept::WithLines},  // Father, spouses: Importer::readFamily / Exporter::writePartners
    {Tag::Wife,      "WIFE",  InFamily,                                  Kept::WithLines},  // Mother, spouses: as HUSB
    {Tag::Chil,      "CHIL",  InFamily,                                  Kept::WithLines},  // Children, siblings: Importer::readFamily / Exporter::writeChildren
    {Tag::Marr,      "MARR",  InFamily,                                  Kept::Unplain},    // a spouse's start: Importer::readFamily / writeMarriage
    {Tag::Div,       "DIV",   InFamily,                                  Kept::Unplain},    // a spouse's end: IsMarriageEnd
    {Tag::Even,      "EVEN",  InFamily,                                  Kept::Unplain},    // a spouse's end, of TYPE MarriageEndedType: writeMarriageEnd
    {Tag::Date,      "DATE",  InEvent | InHeader,                        Kept::Never},      // the event's date: Importer::event / Exporter::writeEvent
    {Tag::Plac,      "PLAC",  InEvent | InHeader,                        Kept::WithLines},  // the event's place: Importer::event / Exporter::writeEvent
    {Tag::Type,      "TYPE",  InEvent,                                   Kept::Always},     // of the EVEN that ends a marriage: writeMarriageEnd
    {Tag::Phrase,    "PHRASE", InEvent,                                  Kept::Always},     // below the event's DATE, the text a 7.0 date was made of: Importer::event
};
// clang-format on

namespace tagtable
{

inline constexpr int Rows = static_cast<int>(std::size(TagTable));

constexpr bool inOrder()
{
    for (int i = 0; i < Rows; ++i) {
        if (static_cast<int>(TagTable[i].tag) != i) return false;
    }
    return true;
}
static_assert(inOrder(), "each row of TagTable stands at the place of its tag in Tag");

// The table's texts in one array, a row of Width characters each, so that a text can be told by where it
// lies: TagText shares these, and the reader gives every tag of the table as TagText gives it.
constexpr int Width = 8;
struct Texts {
    char16_t at[Rows][Width] = {};
    std::uint8_t size[Rows] = {};
    int longest = 0;
};
constexpr Texts texts()
{
    Texts made;
    for (int i = 0; i < Rows; ++i) {
        int n = 0;
        for (; TagTable[i].text[n]; ++n)
            made.at[i][n] = static_cast<char16_t>(TagTable[i].text[n]);
        made.size[i] = static_cast<std::uint8_t>(n);
        made.longest = n > made.longest ? n : made.longest;
    }
    return made;
}
inline constexpr Texts Text = texts();
static_assert(Text.longest < Width, "a tag of the table is longer than its row of Text");

// A tag of ASCII letters packed into one word, found in a small table of open addressing that is made
// when the program is compiled.
constexpr std::uint64_t packed(const char* text)
{
    std::uint64_t key = 0;
    for (; *text; ++text)
        key = key << 8 | static_cast<unsigned char>(*text);
    return key;
}
constexpr int SlotBits = 7;
constexpr std::size_t slotOf(std::uint64_t key)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
}
struct Slot {
    std::uint64_t key = 0;
    Tag tag = Tag::Other;
};
constexpr std::array<Slot, std::size_t(1) << SlotBits> lookupSlots()
{
    std::array<Slot, std::size_t(1) << SlotBits> table{};
    constexpr std::size_t mask = (std::size_t(1) << SlotBits) - 1;
    for (int i = 1; i < Rows; ++i) {
        const std::uint64_t key = packed(TagTable[i].text);
        std::size_t at = slotOf(key);
        while (table[at].key != 0)
            at = (at + 1) & mask;
        table[at] = {key, TagTable[i].tag};
    }
    return table;
}
inline constexpr auto Slots = lookupSlots();

inline Tag find(std::uint64_t key)
{
    constexpr std::size_t mask = Slots.size() - 1;
    for (std::size_t at = slotOf(key); Slots[at].key != 0; at = (at + 1) & mask) {
        if (Slots[at].key == key) return Slots[at].tag;
    }
    return Tag::Other;
}

// A text of QChars packed as the keys of Slots are, its small letters as capitals when `AnyCase`, and
// found there; Tag::Other for any other text.
template <bool AnyCase> Tag find(QStringView text)
{
    if (text.isEmpty() || text.size() > Text.longest) return Tag::Other;
    std::uint64_t key = 0;
    char16_t all = 0;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (AnyCase && u >= u'a' && u <= u'z') u -= u'a' - u'A';
        all |= u;
        key = key << 8 | (u & 0xFF);
    }
    return all > 0x7F ? Tag::Other : find(key);
}

// Each byte as a capital when it is a small letter; a byte beyond ASCII as one that no tag holds.
constexpr std::array<unsigned char, 256> Capitals = [] {
    std::array<unsigned char, 256> made{};
    for (int c = 0; c < 256; ++c)
        made[static_cast<size_t>(c)] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c < 0x80 ? c : 0xFF);
    return made;
}();

} // namespace tagtable

// The id of a tag, Tag::Other for one the table does not hold. A tag the reader gave or TagText made is
// the table's own text, which tells its id by where it lies; any other is looked up.
inline Tag TagOf(QStringView tag)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(tag.utf16()) -
                              reinterpret_cast<std::uintptr_t>(&tagtable::Text.at[0][0]);
    constexpr std::uintptr_t row = sizeof(tagtable::Text.at[0]);
    if (at < sizeof(tagtable::Text.at) && at % row == 0) {
        const auto i = static_cast<int>(at / row);
        if (tag.size() == tagtable::Text.size[i]) return static_cast<Tag>(i);
    }
    return tagtable::find<false>(tag);
}

// The tag is this one, told by its letters as comparing it with one text would: most tags differ at once
// in their size or first letter.
template <Tag T> bool IsTag(QStringView tag)
{
    constexpr int i = static_cast<int>(T);
    constexpr qsizetype size = tagtable::Text.size[i];
    if (tag.size() != size) return false;
    for (qsizetype k = 0; k < size; ++k) {
        if (tag[k].unicode() != tagtable::Text.at[i][k]) return false;
    }
    return true;
}

// The same for a tag as a file may write it, in small letters too.
inline Tag TagOfAnyCase(QStringView tag)
{
    return tagtable::find<true>(tag);
}
inline Tag TagOfAnyCase(QByteArrayView latin1)
{
    if (latin1.isEmpty() || latin1.size() > tagtable::Text.longest) return Tag::Other;
    std::uint64_t key = 0;
    for (const char c : latin1)
        key = key << 8 | tagtable::Capitals[static_cast<unsigned char>(c)];
    return tagtable::find(key);
}

inline const TagInfo& InfoOf(Tag tag)
{
    return TagTable[static_cast<int>(tag)];
}

// The tag appears at this place (TagPlace bits).
inline bool IsUnder(Tag tag, std::uint8_t place)
{
    return (InfoOf(tag).under & place) != 0;
}

// What an import keeps of a line of the tag at a place: as the table says where the tag appears there;
// elsewhere, a line below an individual or a family is kept whole and one below the header is dropped.
inline Kept KeptAt(Tag tag, std::uint8_t place)
{
    if (IsUnder(tag, place)) return InfoOf(tag).kept;
    return place == InHeader ? Kept::Never : Kept::Always;
}

// The tag as it is written, shared: an export writes millions of them. Its text is the table's own, so
// copies of it cost nothing and TagOf finds it at once.
inline const QString& TagText(Tag tag)
{
    static const auto texts = [] {
        std::array<QString, tagtable::Rows> made;
        for (int i = 0; i < tagtable::Rows; ++i)
            made[static_cast<size_t>(i)] = QString::fromRawData(reinterpret_cast<const QChar*>(tagtable::Text.at[i]),
                                                                tagtable::Text.size[i]);
        return made;
    }();
    return texts[static_cast<size_t>(tag)];
}
