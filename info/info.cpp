#include "info.h"

#include <QDialog>
#include <QPixmap>

void ShowHelp(QWidget* parent)
{
    QDialog help(parent);
    help.setWindowTitle(QStringLiteral("User's Guide"));
    help.exec();
}

void ShowAbout(QWidget* parent)
{
    QDialog about(parent);
    about.setWindowTitle(QStringLiteral("About Quendry"));
    about.exec();
}

QPixmap Emblem()
{
    QPixmap emblem(78, 76);
    emblem.fill(Qt::gray);
    return emblem;
}
