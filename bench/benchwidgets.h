#pragma once

// What the benchmarks of windows share: one application object, and the family file opened through
// the program's own globals for one benchmark run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>

class QApplication;

QApplication& benchApplication();

// The generated file of state.range(0) individuals opened as Database > Open does, first record
// current; false (benchmark skipped) when missing or not opened.
bool openFamily(benchmark::State& state);

// Closes the family file when the benchmark run ends.
struct CloseOnReturn {
    ~CloseOnReturn();
};

// Notes the next paint of a widget.
class Painted : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Does what is asked and returns once the widget has been painted on the screen after it.
template <class F> void untilPainted(QWidget* widget, F&& action)
{
    Painted paint;
    widget->installEventFilter(&paint);
    action();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    widget->removeEventFilter(&paint);
}
