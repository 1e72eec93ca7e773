#pragma once

class QWidget;
class QPixmap;

// The help window and the About window, each shown modally and created afresh.
void ShowHelp(QWidget* parent);
void ShowAbout(QWidget* parent);
// The program's emblem, shown in the About window and the main window, and used as the window icon.
QPixmap Emblem();
