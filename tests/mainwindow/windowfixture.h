#pragma once

#include "familyfile.h"
#include "frmmain.h"
#include "seams.h"
#include "waiting.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QListWidget;

struct ShownMessage {
    QString kind; // "information", "question" or "plain"
    QString text;
    QString title;
    QString detail; // a plain box's detailed text
};

// Records every message and answers the questions in turn; with none left the answer is No.
class FakeMessages : public MessageBoxes
{
public:
    void information(const QString& text, const QString& title) override;
    bool question(const QString& text, const QString& title) override;
    void plain(const QString& text, const QString& title, const QString& detail) override;

    QList<ShownMessage> shown;
    QList<bool> answers;
    // Runs while a question is up, before it is answered: what happens as the user reads it.
    std::function<void()> whileAsking;
    // Show a real modal box for a moment too, so that focus moves away and back as on the desktop.
    bool realBoxes = false;

private:
    void record(const QString& kind, const QString& text, const QString& title,
                const QString& detail = QString());
};

class FakeOpenFile : public OpenFileDialog
{
public:
    std::optional<QString> getOpenFileName(QWidget*, const QString& title, const QString& filter) override;

    // Answered in turn while any are left, then `answer` each time.
    QList<std::optional<QString>> answers;
    std::optional<QString> answer;
    QString askedTitle;
    QString askedFilter;
    int asked = 0;
};

// Answers the save dialog; nullopt, the default, is Cancel.
class FakeSaveFile : public SaveFileDialog
{
public:
    std::optional<QString> getSaveFileName(QWidget*, const QString& title, const QString& suggested,
                                           const QString& filter) override;

    // Answered in turn while any are left, then `answer` each time.
    QList<std::optional<QString>> answers;
    std::optional<QString> answer;
    QString askedTitle;
    QString askedSuggestion;
    QString askedFilter;
    int asked = 0;
};

class FakeClock : public Clock
{
public:
    QDate today() const override { return QDate(2026, 6, 15); }
};

// A loaded and shown main window over a fresh family file. The About window that Load shows is closed
// as soon as it is up.
class WindowFixture
{
public:
    WindowFixture();

    frmMain& w() { return *window; }
    // Database > Open, the dialog answering the path.
    void open(const QString& path);
    void openFamily() { open(file.path()); }
    // Focus into a box, the text replaced by typing.
    void type(QWidget* box, const QString& text);
    // Tab out of the box that has the focus.
    void tabOut();

    FakeMessages messages;
    FakeOpenFile openFile;
    FakeClock clock;
    FakeSaveFile saveFile;
    FamilyFile file;
    // The title of the modal window that Load showed, empty when none.
    QString loadModalTitle;
    bool visibleDuringLoad = true;
    std::unique_ptr<frmMain> window;
};

// Closes the next modal window as soon as it is shown, remembering its title: a window opened while
// the object lives, by a call that returns once the window has closed. However long the window takes to
// come, nothing is closed once the object has gone.
class ModalCloser
{
public:
    explicit ModalCloser(QString* title = nullptr);

private:
    QTimer m_poll;
};

QStringList entries(const QListWidget* list);
// The menu item of that object name; the test stops when the window has none.
QAction* menuItem(const QWidget& window, const char* name);
// Clicks the row, then double-clicks it, as a user does.
void doubleClick(QListWidget* list, int row);
