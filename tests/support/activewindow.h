#pragma once

#include "waiting.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// True once the window has the keyboard, as the window manager gives it; false when the generous bound
// passed first. QTest::qWaitForWindowActive does not tell this for a dialog: Qt counts a dialog active
// while the window it was opened over is, before the window manager has moved the keyboard to it.
inline bool WaitUntilActive(QWidget* widget, int ms = GenerousWait)
{
    QWidget* window = widget->window();
    return QTest::qWaitFor(
        [window] {
            return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle() &&
                   QApplication::activeWindow() == window;
        },
        ms);
}
