#include "familyviews.h"

#include "frmfamilytree.h"
#include "frmmain.h"
#include "treeoutput.h"

#include <QAction>

void ConnectFamilyViews(frmMain& main)
{
    QObject::connect(main.mnuFamilyTree, &QAction::triggered, &main, [&main] {
        main.runGuarded([&main] {
            if (main.SaveFocusedBox()) ShowFamilyTree(main, desktopPictures());
        });
    });
}
