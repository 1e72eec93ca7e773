#pragma once

class frmMain;

// Connects the Individual button, Individual > Add and Find, and the Add, Edit and Delete buttons of
// the four relation lists to their handlers; each runs inside the main window's guard.
void ConnectRelativeEntry(frmMain& main);

// Opens, modally, the dialog PendingAction names. A failure for want of a current record is dropped;
// any other is shown with its description in a plain box, and the view is shown again from the record.
void AddPerson(frmMain& main);
// Takes the selected brother/sister, child or spouse (as PendingAction says) off the current
// individual once the user confirms; PendingAction is empty afterwards on every path.
void DeleteSibChiSpo(frmMain& main);
