#include "frmmain.h"
#include "info.h"
#include "seams.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendry"));
    QApplication::setWindowIcon(QIcon(Emblem()));
    frmMain window(desktopSeams());

    // The relative-entry dialogs connect their handlers to the window here, before it loads.

    window.Load();
    window.show();
    return app.exec();
}
