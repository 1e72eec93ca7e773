/*
 * Holds the help text as an array of lines and hands it out as one string, joined on the first
 * call and kept from then on. The help window splits that string at each CR LF and runs
 * neighbouring lines together into paragraphs, so the breaks here are not the ones the user sees.
 * An empty entry ends a heading or a paragraph; without it the next line would be joined on. An
 * entry starting with "- " begins a line of its own. Each entry needs its comma, since C++
 * silently glues adjacent string literals into one.
 */
#include "guide.h"

#include <QString>

namespace
{

// One entry a line, without its line end.
constexpr const char* GuideLines[] = {
    "Quendry is a genealogy program for storing and browsing the relationships between the",
    "members of a family through a simple window interface. It keeps one record for each",
    "individual in a family database file. For every individual it records the dates and",
    "places of birth and death, the names of the parents, the names of the spouses with the",
    "periods of the marriages, the names of the brothers and sisters and of the children, and",
    "a note about the individual. Every change is written to the family database file at once:",
    "a field when you leave its box, a list when its dialog is closed with OK. There is no",
    "separate command for saving.",
    "",
    "To Open The Family Database File",
    "",
    "Choose Open from the Database menu (Ctrl+O). In the open-file dialog, open the family",
    "database file \"Quendata.mdb\", which should lie in the program's own directory. Once it is",
    "open you can build a new family database in it or keep an existing one up to date. One",
    "file is opened in each run. Until a file is open, only Open, Exit and Help can be used;",
    "while the file holds no individual yet, only Exit, Help and the Individual button.",
    "",
    "To Add/View An Individual Record",
    "",
    "Click the Individual button, or choose Add from the Individual menu (Ctrl+A), to bring up",
    "a dialog. Type a name there to add a new individual, or pick a name from the list of",
    "family members to view that individual's record.",
    "",
    "Double-clicking the name of any relative in the main window makes that relative the",
    "current individual. When the relative is not yet in the database, you are asked whether",
    "the record should be created now.",
    "",
    "The sex, the dates and places of birth and death and the remarks are typed straight into",
    "the boxes of the main window; each box is saved when you leave it. Type dates as",
    "mm/dd/yyyy. A date that cannot be read is refused with a message, and the cursor stays in",
    "its box until the date is mended or removed. The age is worked out from the dates.",
    "",
    "To Add The Name Of A Family Member Of The Individual",
    "",
    "Click the Add button beside the parents, the brothers/sisters, the spouses or the",
    "children. A dialog comes up in which you type a name or pick one from the list of family",
    "members. Click OK to add the name to the matching list of the main window. For a spouse",
    "the dialog also takes the dates on which the marriage began and ended. The parents are",
    "taken together, in one box for the father and one for the mother; the box for a brother,",
    "sister or child starts with the individual's surname.",
    "",
    "To Edit The Name Of A Family Member Of The Individual",
    "",
    "Highlight the name in its list and click the matching Edit button. The dialog shows the",
    "name; change it and click OK to put the changed name back in the list. For a spouse the",
    "period of the marriage can be changed as well.",
    "",
    "To Delete The Name Of A Family Member Of The Individual",
    "",
    "Highlight the name in its list and click the matching Delete button. You are asked to",
    "confirm; after you answer Yes, the name is removed from the list. Only the name goes: the",
    "relative's own record stays in the database.",
    "",
    "To Delete An Individual Record",
    "",
    "First make the individual current: double-click its name in the main window, use the",
    "Individual button and the list of family members, or use the Find command of the",
    "Individual menu (Ctrl+F). Then choose Delete from the Individual menu (Ctrl+D) and",
    "confirm. The names of the deleted individual in the lists of relatives stay as they are.",
    "",
    "To Build A New Family Database",
    "",
    "Choose New from the Database menu (Ctrl+C: in this program the key does not copy). You",
    "are warned first: answering Yes deletes every individual record and leaves the database",
    "ready for a new family. Answer No to keep the records as they are.",
    "",
    "Limitations Of The Program",
    "",
    "Each individual can have at most 15 brothers/sisters, 15 children, 5 spouses and 2",
    "parents. An addition beyond one of these limits is refused with a message. Relatives are",
    "kept as names, so give every individual a name of its own: a double-click on a name goes",
    "to the first record of that name.",
    "",
    "New Features That May Be Included In The Future Version",
    "",
    "- As many family database files as needed.",
    "- Customised reports and charts.",
    "- Further fields for each individual.",
};

} // namespace

// Returns a reference to one string that lives until the program's statics are destroyed, so a
// caller may hold it while the program runs. frmHelp passes it to reflowed(), which only reads it
// and builds a separate text for the box.
const QString& UserGuide()
{
    // The lambda runs once, when control first reaches this line; later calls skip it. If two
    // threads came here first together, the language makes one wait until the other has built the
    // text.
    static const QString guide = [] {
        QString text;
        // Entries are joined in array order. fromLatin1 turns each byte into one character, so
        // plain ASCII comes out as written, but an accented letter saved as two UTF-8 bytes would
        // show as two wrong characters. For example, a heading, "" and a paragraph line become
        // heading, CR LF, CR LF, paragraph line, CR LF.
        for (const char* line : GuideLines)
            text += QString::fromLatin1(line) + QStringLiteral("\r\n");
        // The last entry gets its CR LF too, so splitting the text at CR LF gives one empty piece
        // after the last line.
        return text;
    }();
    return guide;
}
