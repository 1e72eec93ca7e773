#pragma once

#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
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
    // Threads of 0 are as many as the window and the processors allow; one thread and a wider window
    // make a queue: the tasks run one after another, and the caller waits only once the queue is full.
    explicit OrderedTasks(std::size_t window = 0, int threads = 0)
        : m_window(window > 0 ? window : 2 * static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()))),
          m_inline(QThread::idealThreadCount() <= 1)
    {
        const auto processors = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
        m_pool.setMaxThreadCount(threads > 0 ? threads : static_cast<int>(std::min(m_window, processors)));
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
        // A future of a promise, not of QtConcurrent::run: waiting for a task not yet begun then waits for
        // the pool, instead of running the task on the waiting thread beside the ones the pool runs.
        // Started as it is queued: a future not started would not wait.
        auto promise = std::make_shared<QPromise<Done>>();
        promise->start();
        m_tasks.push_back(promise->future());
        m_pool.start([promise, shared = std::make_shared<Task>(std::move(task))] {
            promise->addResult(run(*shared));
            promise->finish();
        });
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
