/*
 * Drives the entry window in tests and handles the modal dialogs that would otherwise block them.
 * EntryFixture resets the shared pending texts, connects the handlers and runs a timer that fails
 * the test when an unclaimed dialog stays open. OnNextModal polls for the next dialog and runs a
 * script in it. Both depend on the scripted set: dialogs listed there, by a script or by
 * ShownByTest, are left alone by the timer.
 */
#include "entryfixture.h"

#include "activewindow.h"
#include "family.h"
#include "pending.h"
#include "relativeentry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTest>

namespace
{

// The dialogs a script is running on, and those a test shows itself: none of them is unexpected.
QSet<QDialog*> scripted;

} // namespace

EntryFixture::EntryFixture()
{
    m_sweeper.setInterval(50);
    QObject::connect(&m_sweeper, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || scripted.contains(dialog)) {
            m_unexpected = nullptr;
            return;
        }
        if (dialog != m_unexpected) {
            m_unexpected = dialog;
            m_unexpectedTicks = 0;
        }
        // The same dialog must be seen on 40 ticks of 50 ms, about two seconds, before it counts
        // as stuck; a new dialog restarts the count.
        if (++m_unexpectedTicks < 40) return;
        QTest::qFail(
            qPrintable(QStringLiteral("unexpected dialog %1").arg(QString::fromLatin1(dialog->metaObject()->className()))),
            __FILE__, __LINE__);
        // Rejecting it lets the blocked call return, so the test can end.
        dialog->done(QDialog::Rejected);
    });
    m_sweeper.start();
    PendingAction.clear();
    PendingName.clear();
    PendingPeriod.clear();
    ParentSlot.clear();
    ConnectRelativeEntry(*window);
}

EntryFixture::~EntryFixture()
{
    // The window goes first, while the database is still open.
    window.reset();
    CloseDB();
}

void EntryFixture::open()
{
    openFamily();
    QVERIFY(IsDBOpen());
    // What opening an empty file tells the user is the main window's concern.
    messages.shown.clear();
}

void EntryFixture::store(const std::vector<std::pair<int, FieldValue>>& fields)
{
    IndividualSet->Edit();
    for (const auto& [position, value] : fields)
        IndividualSet->SetValue(position, value);
    IndividualSet->Update();
    window->ClearRecordView();
    window->ShowRecord();
}

long long EntryFixture::currentRowid() const
{
    return IndividualSet->Bookmark();
}

FieldValue EntryFixture::stored(int position) const
{
    return file.field(currentRowid(), position);
}

// The dialog already open is remembered, so a script created inside another one waits for the
// nested dialog.
OnNextModal::OnNextModal(std::function<void(QDialog*)> script) : m_below(QApplication::activeModalWidget())
{
    m_poll.setInterval(1);
    QObject::connect(&m_poll, &QTimer::timeout, [this, script] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_below || !dialog->isVisible()) return;
        // Stopped before the script runs, because events handled inside it could fire the timer
        // again.
        m_poll.stop();
        m_ran = true;
        scripted.insert(dialog);
        script(dialog);
        if (dialog->isVisible()) dialog->done(QDialog::Rejected);
        scripted.remove(dialog);
    });
    m_poll.start();
}

OnNextModal::~OnNextModal()
{
    m_poll.stop();
}

ShownByTest::ShownByTest(QDialog* dialog) : m_dialog(dialog)
{
    scripted.insert(dialog);
}

ShownByTest::~ShownByTest()
{
    scripted.remove(m_dialog);
}

void fill(QListWidget* list, const QStringList& texts)
{
    list->clear();
    list->addItems(texts);
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    // Typing an empty text sends no keys, so the selected content has to be deleted explicitly.
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
}

void clickOn(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void doubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void pasteAndLeave(QLineEdit* box, const QString& text)
{
    box->window()->activateWindow();
    QVERIFY2(WaitUntilActive(box->window(), GenerousWait), "the window never became active");
    box->setFocus();
    box->selectAll();
    // Inserts the text in one step, as a paste does, and Tab then moves the focus away.
    box->insert(text);
    QTest::keyClick(box, Qt::Key_Tab);
}
