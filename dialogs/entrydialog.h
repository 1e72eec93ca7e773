#pragma once

#include "fixeddialog.h"

#include <exception>
#include <functional>

class QPushButton;

// What the entry dialogs and the member picker add to a fixed dialog: handlers that never let a
// failure out into Qt. A failure closes the dialog and is raised again by run() to whoever opened it.
class EntryDialog : public FixedDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally; returns when it has closed.
    void run();

protected:
    using FixedDialog::FixedDialog;
    // Connects the button's clicks to the handler, inside the dialog's guard.
    void onClick(QPushButton* button, const std::function<void()>& handler);
    void guard(const std::function<void()>& handler);

private:
    std::exception_ptr m_failure;
};
