#pragma once

#include <QString>

class QListWidget;

// The main window's relation lists as the record view and the dialogs address them: by index, -1 for
// no selection.
int selectedIndex(const QListWidget* list);
// The text of entry i, or the empty text when the list has no such entry.
QString entryText(const QListWidget* list, int i);
// Replaces entry i when the list has more than i entries, appends it when it has exactly i.
void setEntry(QListWidget* list, int i, const QString& text);
