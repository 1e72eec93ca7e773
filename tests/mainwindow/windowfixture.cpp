/*
 * Drives the main window in tests without a user at the dialogs. The window is built over fakes
 * that record what it asks and reply from queues filled beforehand, so a test sets the answers
 * first and then triggers the action. Constructing the fixture loads, shows and activates the
 * window, and the typing and tabbing helpers rely on that activation for keyboard focus.
 */
#include "windowfixture.h"

#include "activewindow.h"
#include "family.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <memory>
#include <utility>

void FakeMessages::record(const QString& kind, const QString& text, const QString& title,
                          const QString& detail)
{
    shown.append({kind, text, title, detail});
    if (!realBoxes) return;
    QWidget* active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, active);
    // Armed before exec(), which blocks until the box is done. With the box as context, the call
    // is dropped if the box goes first.
    QTimer::singleShot(50, &box, [&box] { box.done(0); });
    box.exec();
    // The desktop gives the activation back when the box closes; the offscreen platform does not.
    if (active) QApplication::setActiveWindow(active);
}

void FakeMessages::information(const QString& text, const QString& title)
{
    record(QStringLiteral("information"), text, title);
}

bool FakeMessages::question(const QString& text, const QString& title)
{
    record(QStringLiteral("question"), text, title);
    // Emptied before the call, so the callback runs for one question only and can set a new one or
    // raise another question without recursing into itself.
    if (whileAsking) std::exchange(whileAsking, nullptr)();
    // Read after the callback, which can therefore still queue the answer. With true and false
    // queued, a third question gets false.
    return !answers.isEmpty() && answers.takeFirst();
}

void FakeMessages::plain(const QString& text, const QString& title, const QString& detail)
{
    record(QStringLiteral("plain"), text, title, detail);
}

std::optional<QString> FakeOpenFile::getOpenFileName(QWidget*, const QString& title, const QString& filter)
{
    ++asked;
    askedTitle = title;
    askedFilter = filter;
    // A queued nullopt is used up as one reply; it does not fall through to the standing answer.
    return answers.isEmpty() ? answer : answers.takeFirst();
}

std::optional<QString> FakeSaveFile::getSaveFileName(QWidget*, const QString& title, const QString& suggested,
                                                     const QString& filter)
{
    ++asked;
    askedTitle = title;
    askedSuggestion = suggested;
    askedFilter = filter;
    return answers.isEmpty() ? answer : answers.takeFirst();
}

ModalCloser::ModalCloser(QString* title)
{
    // Polls, since the window may open only after a few turns of the event loop.
    QObject::connect(&m_poll, &QTimer::timeout, [this, title] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (title) *title = modal->windowTitle();
        modal->close();
        m_poll.stop();
    });
    m_poll.start(5);
}

// The window is declared last in the class, so the fakes exist before it and outlive it.
WindowFixture::WindowFixture() : window(std::make_unique<frmMain>(Seams{messages, openFile, clock, saveFile}))
{
    QTimer::singleShot(0, [this] { visibleDuringLoad = window->isVisible(); });
    {
        // Must be polling before Load blocks in a modal window; the scope ends it so that later
        // windows stay open.
        ModalCloser closer(&loadModalTitle);
        window->Load();
    }
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!WaitUntilActive(window.get(), GenerousWait))
        QTest::qFail("the main window never became active", __FILE__, __LINE__);
}

void WindowFixture::open(const QString& path)
{
    // Stays set for later dialogs, and is used only once the queued answers have run out.
    openFile.answer = path;
    window->mnuOpen->trigger();
}

void WindowFixture::type(QWidget* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->clear();
    else if (auto* note = qobject_cast<QPlainTextEdit*>(box))
        note->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setEditText(QString());
    QTest::keyClicks(box, text);
}

void WindowFixture::tabOut()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QAction* menuItem(const QWidget& window, const char* name)
{
    QAction* item = window.findChild<QAction*>(QString::fromLatin1(name));
    if (!item) qFatal("no menu item %s", name);
    return item;
}

void doubleClick(QListWidget* list, int row)
{
    // The rectangle is in viewport coordinates, so the clicks go to the viewport; the row must
    // exist and be scrolled into view.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}
