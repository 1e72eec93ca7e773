#pragma once

class frmMain;

// Connects the items of the main window's Family menu to their windows; each runs inside the main
// window's guard and saves the focused box first.
void ConnectFamilyViews(frmMain& main);
