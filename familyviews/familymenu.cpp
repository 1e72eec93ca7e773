#include "familymenu.h"

#include "familycheckwindow.h"
#include "familyformwindow.h"
#include "frmfamilytree.h"
#include "frmmain.h"
#include "gedcomwindow.h"
#include "historywindow.h"
#include "relatedwindow.h"
#include "renamedialog.h"
#include "restorewindow.h"
#include "searchwindow.h"
#include "treeoutput.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace
{

// One line of the Family menu. A line without a caption is a separator; `name` is its object name
// either way.
struct FamilyMenuItem {
    const char* name;
    const char* caption = nullptr; // UTF-8, with the access key marked by '&'
    QKeyCombination key = {};      // none when left out
    void (*open)(frmMain&) = nullptr;
    // Enabled while a family file is open, even without an individual shown.
    bool whileFileOpen = false;
};

void openFamilyTree(frmMain& main)
{
    ShowFamilyTree(main, desktopPictures());
}

// The Family menu, top to bottom. A new window of the menu is one line here; its files go beside
// this one. No two items share an access key.
const FamilyMenuItem FamilyMenu[] = {
    {"mnuFamilyTree", "Family &tree", Qt::CTRL | Qt::Key_T, openFamilyTree},
    {"mnuFamilyCheck", "Family &check", Qt::CTRL | Qt::Key_K, ShowFamilyCheck},
    {"mnuSearch", "&Search\u2026", {}, ShowSearch},
    {"mnuHowRelated", "&How related\u2026", {}, ShowHowRelated},
    {"mnuFamilyLine"},
    {"mnuRename", "&Rename individual\u2026", Qt::CTRL | Qt::Key_R, ShowRename},
    {"mnuAddFamily", "&Add family\u2026", {}, ShowAddFamily},
    {"mnuHistoryLine"},
    // Ctrl+Z and Ctrl+Y stay with the text boxes, where they undo and redo typing.
    {"mnuUndo", "&Undo", Qt::CTRL | Qt::ALT | Qt::Key_Z, UndoLast, true},
    {"mnuRedo", "R&edo", Qt::CTRL | Qt::ALT | Qt::Key_Y, RedoLast, true},
    {"mnuHistory", "Histor&y\u2026", Qt::CTRL | Qt::ALT | Qt::Key_H, ShowHistory, true},
    {"mnuRestoreBackup", "Restore a &backup\u2026", {}, ShowRestoreBackup, true},
    {"mnuGedcomLine"},
    // An import goes into the open file while it holds no individual.
    {"mnuImportGedcom", "&Import GEDCOM\u2026", {}, ShowImportGedcom, true},
    {"mnuExportGedcom", "E&xport GEDCOM\u2026", {}, ShowExportGedcom},
};

} // namespace

void AddFamilyMenu(frmMain& main)
{
    for (const FamilyMenuItem& line : FamilyMenu) {
        QAction* item = line.caption ? main.mnuFamily->addAction(QString::fromUtf8(line.caption))
                                     : main.mnuFamily->addSeparator();
        item->setObjectName(QString::fromLatin1(line.name));
        item->setProperty(frmMain::WhileFileOpen, line.whileFileOpen);
        // The lines follow the menu, which the record view enables and disables.
        item->setEnabled(main.mnuFamily->menuAction()->isEnabled());
        if (!line.caption) continue;
        if (line.key != QKeyCombination()) item->setShortcut(QKeySequence(line.key));
        QObject::connect(item, &QAction::triggered, &main, [&main, open = line.open] {
            main.runGuarded([&main, open] {
                if (main.SaveFocusedBox()) open(main);
            });
        });
    }
    // Undo and Redo name the step they would take, as the menu opens.
    QObject::connect(main.mnuFamily, &QMenu::aboutToShow, &main, [&main] {
        main.runGuarded([&main] {
            for (QAction* item : main.mnuFamily->actions()) {
                if (item->objectName() == QLatin1String("mnuUndo")) item->setText(UndoText());
                if (item->objectName() == QLatin1String("mnuRedo")) item->setText(RedoText());
            }
        });
    });
}
