#include "info.h"

#include "frmabout.h"
#include "frmhelp.h"

// Each showing builds the window afresh; it is gone when the call returns.
void ShowHelp(QWidget* parent)
{
    frmHelp help(parent);
    help.exec();
}

void ShowAbout(QWidget* parent)
{
    frmAbout about(parent);
    about.exec();
}
