#pragma once

class frmMain;

// Family > Import GEDCOM: a GEDCOM file read into the open family file when it holds no individual
// (one step of its history, a backup written first), else into a new family file copied from the empty
// one under a name the user gives. The reading runs beside the window with its progress, which can
// cancel it; nothing is half written either way. The first individual is shown after, and the report
// opens in a window of its own.
void ShowImportGedcom(frmMain& main);

// Family > Export GEDCOM: the version and the privacy of the living asked first, then the open family
// file written as GEDCOM (GEDZIP by a .gdz name), with the same progress and report.
void ShowExportGedcom(frmMain& main);
