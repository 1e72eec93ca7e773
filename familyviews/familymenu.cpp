#include "familymenu.h"

#include "familycheckwindow.h"
#include "frmfamilytree.h"
#include "frmmain.h"
#include "relatedwindow.h"
#include "renamedialog.h"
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
};

} // namespace

void AddFamilyMenu(frmMain& main)
{
    for (const FamilyMenuItem& line : FamilyMenu) {
        QAction* item = line.caption ? main.mnuFamily->addAction(QString::fromUtf8(line.caption))
                                     : main.mnuFamily->addSeparator();
        item->setObjectName(QString::fromLatin1(line.name));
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
}
