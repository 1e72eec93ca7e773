#pragma once

#include "windowfixture.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QModelIndex;

// The main window's fixture with the relative-entry handlers connected and the action texts empty.
class EntryFixture : public WindowFixture
{
public:
    EntryFixture();
    ~EntryFixture();
    // Opens the file (after rows were added to it) with Database > Open; forgets what opening said.
    void open();
    // Writes fields of the current record through the engine and shows the record again.
    void store(const std::vector<std::pair<int, FieldValue>>& fields);
    // The current record's field, read back from the file.
    FieldValue stored(int position) const;
    long long currentRowid() const;

private:
    // Closes, as a failure, a modal dialog that no script expected, so that it cannot hang the test.
    QTimer m_sweeper;
    QDialog* m_unexpected = nullptr;
    int m_unexpectedTicks = 0;
};

// Runs the script on the next modal dialog that opens, from inside that dialog's own event loop. A
// dialog the script leaves open is closed afterwards, so a failed check never hangs the test.
class OnNextModal
{
public:
    explicit OnNextModal(std::function<void(QDialog*)> script);
    ~OnNextModal();
    bool ran() const { return m_ran; }

private:
    QTimer m_poll;
    QWidget* m_below;
    bool m_ran = false;
};

// A modal dialog that the test shows and drives itself rather than through OnNextModal: while this
// lives, the fixture does not take it for an unexpected dialog, however long the test keeps it open.
class ShownByTest
{
public:
    explicit ShownByTest(QDialog* dialog);
    ~ShownByTest();
    ShownByTest(const ShownByTest&) = delete;
    ShownByTest& operator=(const ShownByTest&) = delete;

private:
    QDialog* m_dialog;
};

template <class Dialog> Dialog* as(QDialog* dialog)
{
    return qobject_cast<Dialog*>(dialog);
}

// Fills a list of the main window with the entries, in place.
void fill(QListWidget* list, const QStringList& entries);
// Replaces the text of a box as the user does: select all, type.
void typeInto(QLineEdit* box, const QString& text);
void clickOn(QWidget* button);
// Replaces the box's text as a paste does, then leaves the box with Tab.
void pasteAndLeave(QLineEdit* box, const QString& text);
// A double-click on the entry of a list view as the mouse makes it: a click, then the double-click.
void doubleClick(QAbstractItemView* view, const QModelIndex& index);
