#pragma once

#include <QDialog>
#include <exception>
#include <functional>
#include <initializer_list>

class QPushButton;

// What the entry dialogs and the member picker share: a fixed dialog border with the close box and no
// task-bar entry, no Enter default and no Esc cancel, and handlers that never let a failure out into
// Qt. A failure closes the dialog and is raised again by run() to whoever opened it.
class EntryDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally; returns when it has closed.
    void run();

protected:
    explicit EntryDialog(QWidget* over);
    // Tab order, first to last.
    void tabOrder(std::initializer_list<QWidget*> order);
    // Places the client area's top left corner on the screen, in twips.
    void placeOnScreenInTwips(int left, int top);
    // Connects the button's clicks to the handler, inside the dialog's guard. Every button goes
    // through here, which also keeps it from becoming an Enter default.
    void onClick(QPushButton* button, const std::function<void()>& handler);
    void guard(const std::function<void()>& handler);
    void keyPressEvent(QKeyEvent* event) override;

    // A control of this dialog with its object name and, for labels and buttons, its caption.
    template <class W> W* control(const char* name, const QString& caption = QString())
    {
        W* widget = new W(this);
        widget->setObjectName(QString::fromLatin1(name));
        if constexpr (requires { widget->setText(caption); }) widget->setText(caption);
        return widget;
    }

private:
    std::exception_ptr m_failure;
};
