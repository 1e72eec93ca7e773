/*
 * Each menu action opens its window only when SaveFocusedBox() returns true, so the tree, the
 * check and the rename start from what was just typed, and on false the user stays in the main
 * window.
 */
#include "familyviews.h"

#include "familycheckwindow.h"
#include "frmfamilytree.h"
#include "frmmain.h"
#include "renamedialog.h"
#include "treeoutput.h"

#include <QAction>

void ConnectFamilyViews(frmMain& main)
{
    QObject::connect(main.mnuFamilyTree, &QAction::triggered, &main, [&main] {
        main.runGuarded([&main] {
            if (main.SaveFocusedBox()) ShowFamilyTree(main, desktopPictures());
        });
    });
    QObject::connect(main.mnuFamilyCheck, &QAction::triggered, &main, [&main] {
        main.runGuarded([&main] {
            if (main.SaveFocusedBox()) ShowFamilyCheck(main);
        });
    });
    QObject::connect(main.mnuRename, &QAction::triggered, &main, [&main] {
        main.runGuarded([&main] {
            if (main.SaveFocusedBox()) ShowRename(main);
        });
    });
}
