#pragma once

#include <QString>

// Process-wide texts by which the main window tells a dialog what it is for. All start empty.
// The action in progress: "Individual", "FindRec", "Parent", "ParentEdit", "Spouse", "SpouseEdit",
// "SpouseDelete", "Sibling", "SiblingEdit", "SiblingDelete", "Child", "ChildEdit", "ChildDelete".
extern QString PendingAction;
// The relation-list entry being edited, and the spouse's period text; read once by the dialog's load.
extern QString PendingName;
extern QString PendingPeriod;
// Which box of the parents dialog the member picker fills: "Father", "Mother" or empty.
extern QString ParentSlot;
