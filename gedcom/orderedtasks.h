#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cstddef>
#include <deque>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Tasks that run on threads of their own, a window of them at a time, whose results are taken in the
// order the tasks were added. With a window of one they form a chain: a task begins once the one before
// was taken, so tasks that step one SQLite statement, or write into one file, run one after another,
// each beside the caller's own work. With one processor a thread beside the caller would only take
// turns with it, so each task runs on the caller's thread as it is added. What a task throws comes out
// of take(), typed, once the tasks before it were taken.
template <class Result> class OrderedTasks
{
public:
    // A window of 0 is twice the processors, which keeps them busy while the oldest result is taken.
    explicit OrderedTasks(std::size_t window = 0)
        : m_window(window > 0 ? window : 2 * static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()))),
          m_inline(QThread::idealThreadCount() <= 1)
    {
        m_pool.setMaxThreadCount(static_cast<int>(std::min<std::size_t>(
            m_window, static_cast<std::size_t>(std::max(1, QThread::idealThreadCount())))));
    }
    // The tasks not begun are dropped, the ones begun finish.
    ~OrderedTasks()
    {
        m_pool.clear();
        m_pool.waitForDone();
    }
    OrderedTasks(const OrderedTasks&) = delete;
    OrderedTasks& operator=(const OrderedTasks&) = delete;

    // A task may be added only while the window is not full: take the oldest first.
    bool full() const { return m_tasks.size() >= m_window; }
    bool empty() const { return m_tasks.empty(); }

    template <class Task> void add(Task task)
    {
        Q_ASSERT(!full());
        if (m_inline) {
            m_tasks.push_back(QtFuture::makeReadyFuture(run(task)));
            return;
        }
        m_tasks.push_back(QtConcurrent::run(&m_pool, [task = std::move(task)]() mutable { return run(task); }));
    }

    // The oldest task's result, once it is done.
    Result take()
    {
        Q_ASSERT(!empty());
        Done done = m_tasks.front().takeResult();
        m_tasks.pop_front();
        if (done.failure) std::rethrow_exception(done.failure);
        if constexpr (!std::is_void_v<Result>) return std::move(*done.result);
    }

private:
    using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, std::optional<Result>>;
    struct Done {
        Value result;
        std::exception_ptr failure;
    };
    template <class Task> static Done run(Task& task)
    {
        Done done;
        try {
            if constexpr (std::is_void_v<Result>)
                task();
            else
                done.result.emplace(task());
        } catch (...) {
            done.failure = std::current_exception();
        }
        return done;
    }

    const std::size_t m_window;
    const bool m_inline;
    std::deque<QFuture<Done>> m_tasks; // in the order added
    QThreadPool m_pool;                // last, so that its threads end before the rest goes
};
