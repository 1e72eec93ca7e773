#include "gedcomprogress.h"

#include "workprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <thread>

void WindowProgress::begin(const QString& what, long long total)
{
    const std::lock_guard hold(m_lock);
    m_what = what;
    m_total = total;
    m_done = 0;
}

void WindowProgress::advance(long long done)
{
    if (m_cancelled) throw WorkCancelled();
    m_done = done;
}

QString WindowProgress::step() const
{
    const std::lock_guard hold(m_lock);
    return m_what;
}

int WindowProgress::permille() const
{
    const long long total = m_total;
    if (total <= 0) return -1;
    return static_cast<int>(std::clamp<long long>(m_done * 1000 / total, 0, 1000));
}

namespace
{

// Holds the user's keys, clicks, shortcuts and close boxes from every window but the progress dialog
// while the work runs. The dialog blocks the window only once it shows, past half a second; until then
// the window would take them, and a change, another file opened or the window closed would meet the
// family file while the work writes it on another thread. Painting goes on.
class InputHeld : public QObject
{
public:
    explicit InputHeld(QWidget* dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~InputHeld() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (auto* widget = qobject_cast<QWidget*>(target); widget && widget->window() == m_dialog) return false;
        if (auto* window = qobject_cast<QWindow*>(target); window && window == m_dialog->windowHandle()) return false;
        event->ignore();
        return true;
    }

private:
    QWidget* m_dialog;
};

} // namespace

GedcomOutcome RunWithProgress(QWidget* parent, const QString& title,
                              const std::function<GedcomOutcome(Progress*)>& work)
{
    WindowProgress progress;
    WorkProgress dialog(parent, title, QStringLiteral("Starting\u2026"), QStringLiteral("Cancel"));
    GedcomOutcome outcome;
    std::exception_ptr failure;
    std::atomic<bool> finished = false;
    QEventLoop loop;
    const InputHeld held(&dialog);
    // The dialog's Cancel, its close box and Esc all cancel.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        progress.cancel();
        dialog.setLabelText(QStringLiteral("Cancelling\u2026"));
    });
    QElapsedTimer started;
    started.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (finished) {
            loop.quit();
            return;
        }
        if (progress.cancelled()) return;
        const QString step = progress.step();
        if (!step.isEmpty() && dialog.labelText() != step + QStringLiteral("\u2026"))
            dialog.setLabelText(step + QStringLiteral("\u2026"));
        // A step of unknown size shows a busy bar; the dialog then comes by the clock, since only a
        // value set moves it to show itself.
        const int permille = progress.permille();
        if (permille < 0) {
            if (dialog.maximum() != 0) dialog.setRange(0, 0);
        } else {
            if (dialog.maximum() != 1000) dialog.setRange(0, 1000);
            dialog.setPermille(permille);
        }
        if (!dialog.isVisible() && started.elapsed() >= dialog.minimumDuration()) dialog.show();
    });
    std::thread worker([&] {
        try {
            outcome = work(&progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    poll.start();
    loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return outcome;
}
