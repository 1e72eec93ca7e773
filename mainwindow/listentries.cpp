/*
 * Reads and writes list rows by index, tolerating bad ones, so filling in ascending order grows a
 * list from empty.
 */
#include "listentries.h"

#include <QListWidget>

int selectedIndex(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

QString entryText(const QListWidget* list, int i)
{
    const QListWidgetItem* item = list->item(i);
    return item ? item->text() : QString();
}

void setEntry(QListWidget* list, int i, const QString& text)
{
    // With two entries, index 2 appends but 3 is dropped, since appending would put it at row 2.
    if (i < 0 || i > list->count()) return;
    if (i == list->count())
        list->addItem(text);
    else
        list->item(i)->setText(text);
}
