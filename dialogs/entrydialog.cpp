#include "entrydialog.h"

#include "twips.h"

#include <QKeyEvent>
#include <QPushButton>

EntryDialog::EntryDialog(QWidget* over)
    // Owned by the window beneath, so it stays off the task bar; title bar with the close box only.
    : QDialog(over, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setSizeGripEnabled(false);
}

void EntryDialog::run()
{
    exec();
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void EntryDialog::tabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous) setTabOrder(previous, widget);
        previous = widget;
    }
}

void EntryDialog::placeOnScreenInTwips(int left, int top)
{
    setGeometry(QRect(QPoint(twipsToPixels(left, this), twipsToPixels(top, this)), size()));
}

void EntryDialog::onClick(QPushButton* button, const std::function<void()>& handler)
{
    button->setAutoDefault(false);
    button->setDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler] { guard(handler); });
}

void EntryDialog::guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        m_failure = std::current_exception();
        done(Rejected);
    }
}

void EntryDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog closes on Esc; these dialogs close only by their buttons and the close box.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
