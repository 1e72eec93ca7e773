#pragma once

#include <QDialog>
#include <QString>
#include <initializer_list>

// What every dialog of the program shares: a fixed dialog frame with the close box and no task-bar
// entry, the program's font, no Enter default and no Esc cancel.
class FixedDialog : public QDialog
{
    Q_OBJECT
protected:
    // Owned by the window beneath, which keeps it off the task bar.
    explicit FixedDialog(QWidget* over);

    // Tab order, first to last.
    void tabOrder(std::initializer_list<QWidget*> order);

    // Places the top left corner of the window's client area on the screen, in twips.
    void placeOnScreenInTwips(int left, int top);

    // A control of this dialog with its object name and, for labels and buttons, its caption. A button
    // never becomes an Enter default: a QDialog would make it one as soon as it shows or takes the focus.
    template <class W> W* control(const char* name, const QString& caption = QString())
    {
        W* widget = new W(this);
        widget->setObjectName(QString::fromLatin1(name));
        if constexpr (requires { widget->setText(caption); }) widget->setText(caption);
        if constexpr (requires { widget->setAutoDefault(false); }) widget->setAutoDefault(false);
        return widget;
    }

    void keyPressEvent(QKeyEvent* event) override;
};
