#include "frmabout.h"

#include "fonts.h"
#include "info.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// OK sits below the picture with the margin the picture has above it; its right edge lines up with
// Label3's, and the window ends as far below it as the picture starts from the top.
frmAbout::frmAbout(QWidget* parent)
    : InfoDialog(parent, QStringLiteral("About Quendry"), 5355, 2415, 2070, 1020)
{
    setObjectName(QStringLiteral("frmAbout"));
    Image1 = addLabel("Image1", QString(), {360, 360, 1170, 1140});
    Image1->setPixmap(Emblem());
    Label1 = addLabel("Label1", QStringLiteral("Quendry"), {1920, 360, 1455, 375});
    Label1->setFont(programFont(18, true));
    Label3 = addLabel("Label3", QStringLiteral("For Windows"), {3600, 480, 975, 255});
    Label2 = addLabel("Label2", QStringLiteral("Version 1.0 "), {2040, 840, 1215, 255});
    cOK = addOkButton({3360, 1680, 1215, 375});
    fitLabels({Label1, Label3, Label2});
    cOK->setFocus();
}
