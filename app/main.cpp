#include "familyviews.h"
#include "frmmain.h"
#include "info.h"
#include "relativeentry.h"
#include "seams.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendry"));
    QApplication::setWindowIcon(QIcon(Emblem()));
    frmMain window(desktopSeams());

    ConnectRelativeEntry(window);
    ConnectFamilyViews(window);

    window.Load();
    window.show();
    return app.exec();
}
