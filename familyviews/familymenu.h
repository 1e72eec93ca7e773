#pragma once

class frmMain;

// Fills the main window's Family menu: each item with its window, in menu order. Each runs inside
// the main window's guard and saves the focused box first.
void AddFamilyMenu(frmMain& main);
