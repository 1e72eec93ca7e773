#pragma once

#include "gedcomreader.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

// The id in the form GEDCOM 7.0 allows (capital letters, digits, _); an id of another form becomes one
// of that form, the same every time: its other characters written as _ and four hex digits.
QString Xref70(const QString& xref);

// The id a 5.5.1 export writes for one that Xref70 made: the id it was made of.
QString Xref551(const QString& xref);

// Extension tags that a 7.0 export makes of 5.5.1 lines without a 7.0 place are documented in its header
// by this URI and the tag they were, so that a 5.5.1 export of the file gives the lines back as they were.
inline const QString Former551 = QStringLiteral("https://quendry.org/terms/551/");
// Below a note made of an event's text, which a 7.0 event does not take.
inline const QString PayloadTag = QStringLiteral("_PAYLOAD");
// Below a record that a 7.0 export made of a source or medium written inline.
inline const QString InlineTag = QStringLiteral("_INLINE");
// The pointers of a record to such records (given in 5.5.1 form, by id) written inline again, as they
// were before a 7.0 export.
void InlineAgain(GedcomRecord& record, const QHash<QString, GedcomRecord>& inlined);

// Below a line whose tag 7.0 made another, the tag it was (a second HUSB of a family is its WIFE).
inline const QString FormerTag = QStringLiteral("_TAG551");

// The common 5.5.1 media formats and their media types; a 7.0 export writes another format as
// application/x- and its name, so that the 5.5.1 form comes back.
const QList<QPair<QString, QString>>& MediaTypes();

// A file path as 7.0 writes one, a URL string: blanks and the other characters a URL cannot hold
// percent-encoded, a path from the root or a drive as a file URL.
QString FilePath70(QString path);

// A place as 7.0 writes a list: no item begins or ends with a blank.
// Items without blanks at their ends, each comma followed by one blank and the next item: the list form
// nearly every place has, which Place70 gives back as it is, told without a pattern. In UTF-8 or UTF-16
// alike, since blanks and commas are ASCII.
template <class Text> bool IsPlainPlaceList(Text place)
{
    using Unit = typename Text::value_type;
    const Unit blank(u' '), comma(u',');
    if (place.isEmpty()) return true;
    if (place.front() == blank || place.back() == blank || place.front() == comma || place.back() == comma)
        return false;
    for (qsizetype i = 0; i < place.size(); ++i) {
        if (place[i] != comma) continue;
        if (place[i - 1] == blank || i + 2 >= place.size() || place[i + 1] != blank || place[i + 2] == blank ||
            place[i + 2] == comma)
            return false;
    }
    return true;
}
QString Place70(const QString& place);

// Converts the kept records of one export into their GEDCOM 7.0 form. A 5.5.1 record is converted as
// the standard describes: NOTE records as SNOTE, RIN and AFN as EXID, ROMN and FONE as TRAN, sources and
// media written inline as records of their own, dates and ages in the 7.0 forms with a phrase where the
// form alone loses something, media formats as media types. Then every line is held to the standard's
// own table of structures: a line with no place there becomes an extension line (an _ before its tag),
// a pointer to no record of the right kind points to @VOID@, an empty line goes. A record in 7.0 form
// already stays as it is.
class Gedcom70
{
public:
    // The tag, in 7.0 form, of the record an id names in the export; empty for none.
    explicit Gedcom70(std::function<QString(const QString&)> recordTag);
    // What had to change for a reason other than form is said in left.
    void convert(GedcomRecord& record, QStringList& left);
    // The records made of inline sources and media so far, for the end of the file.
    const std::vector<GedcomRecord>& added() const { return m_added; }
    // The extension tags made so far, each with the tag it was.
    const QHash<QString, QString>& made() const { return m_made; }

    struct Node;

private:
    QString tagOf(const QString& xref) const;
    QString newId(QChar kind);
    void upgrade(Node& n, const QString& parent, int level, QStringList& left);
    void inlineSource(Node& n, QStringList& left);
    void inlineMedia(Node& n, QStringList& left);
    void addRecord(Node&& record, QStringList& left);
    void legalizeRecord(Node& n, QStringList& left);
    bool legalize(Node& n, const QString& type, QStringList& left);
    void legalizeChildren(Node& n, const QString& type, QStringList& left);
    bool payload(Node& n, const QString& type, QStringList& left);
    void toExtension(Node& n, QStringList& left);
    void voidDangling(Node& n, QStringList& left);

    std::function<QString(const QString&)> m_recordTag;
    QHash<QString, QString> m_addedTags;
    std::vector<GedcomRecord> m_added;
    QHash<QString, QString> m_made;
    int m_serial = 0;
};
