/*
 * Carries an exception out of a click handler across Qt's event loop: guard stores it and ends
 * exec, and run throws it from there.
 */
#include "entrydialog.h"

#include <QPushButton>

void EntryDialog::run()
{
    exec();
    // The member is emptied before the throw, so a later run can't raise the same failure again.
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void EntryDialog::onClick(QPushButton* button, const std::function<void()>& handler)
{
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
