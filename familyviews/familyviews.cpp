#include "familyviews.h"

#include "frmmain.h"

void ConnectFamilyViews(frmMain& main)
{
    (void)main;
}
