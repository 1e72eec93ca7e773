#pragma once

#include "gedcomfiles.h"
#include "progress.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class QWidget;

// The progress of work on another thread as the window shows it: the work reports its step and how
// far it came; the window reads them on its own thread. Once cancelled, the work's next report throws
// WorkCancelled.
class WindowProgress : public Progress
{
public:
    void begin(const QString& what, long long total) override;
    void advance(long long done) override;
    void end() override {}

    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    // The step, and the share of it done in per mille; -1 for a step of unknown size.
    QString step() const;
    int permille() const;

private:
    mutable std::mutex m_lock;
    QString m_what;
    std::atomic<long long> m_total = 0;
    std::atomic<long long> m_done = 0;
    std::atomic<bool> m_cancelled = false;
};

// Runs the work on a thread of its own while a progress dialog, shown past half a second, gives its
// step and a bar, and can cancel it; the window goes on painting meanwhile. Gives the work's outcome.
GedcomOutcome RunWithProgress(QWidget* parent, const QString& title,
                              const std::function<GedcomOutcome(Progress*)>& work);
