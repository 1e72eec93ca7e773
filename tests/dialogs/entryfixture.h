#pragma once

#include "familyfile.h"
#include "frmmain.h"
#include "seams.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

// Message boxes that record what they were asked to show and answer questions from a list.
class FakeMessages final : public MessageBoxes
{
public:
    struct Shown {
        QString kind; // "information", "question" or "plain"
        QString text;
        QString title;
    };
    void information(const QString& text, const QString& title) override;
    bool question(const QString& text, const QString& title) override;
    void plain(const QString& text, const QString& title) override;

    std::vector<Shown> shown;
    // Answers to the next questions; Yes once they run out.
    std::deque<bool> answers;
};

class FakeOpenFile final : public OpenFileDialog
{
public:
    std::optional<QString> getOpenFileName(QWidget*, const QString&, const QString&) override { return path; }
    std::optional<QString> path;
};

class FixedClock final : public Clock
{
public:
    QDate today() const override { return QDate(2026, 12, 22); }
};

// A main window over a fresh family file, with the relative-entry handlers connected.
class EntryFixture
{
public:
    EntryFixture();
    ~EntryFixture();
    // Shows the window and opens the file (after rows were added to it) with Database > Open.
    void open();
    // Writes fields of the current record through the engine and shows the record again.
    void store(const std::vector<std::pair<int, FieldValue>>& fields);
    // The current record's field, read back from the file.
    FieldValue stored(int position) const;
    long long currentRowid() const;

    FamilyFile file;
    FakeMessages messages;
    FakeOpenFile openFile;
    FixedClock clock;
    std::unique_ptr<frmMain> main;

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

template <class Dialog> Dialog* as(QDialog* dialog)
{
    return qobject_cast<Dialog*>(dialog);
}

// Fills a list of the main window with the entries, in place.
void fill(class QListWidget* list, const QStringList& entries);
QStringList entries(const class QListWidget* list);
// Replaces the text of a box as the user does: select all, type.
void typeInto(class QLineEdit* box, const QString& text);
void clickOn(class QWidget* button);
// A double-click on the entry as the mouse makes it: press, release, then the double-click.
void doubleClick(class QAbstractItemView* view, const class QModelIndex& index);
