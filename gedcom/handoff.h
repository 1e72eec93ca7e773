#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// Items passed from one thread to one other in order, in batches, so that neither side waits on the
// other item by item, and with at most a few batches in flight, so that a fast side never piles up
// memory but waits for the slow one. The taker gives each batch back once done with it, and the giver
// destroys its items: what one thread allocates, the same thread frees, which keeps the allocator's
// caches of each thread its own instead of both threads taking the same lock.
template <class T> class Handoff
{
public:
    Handoff(std::size_t batchSize, std::size_t batchesWaiting)
        : m_batchSize(batchSize), m_waiting(batchesWaiting)
    {
        m_filling.reserve(m_batchSize);
    }

    // The giver's side. False, and the item dropped, once the taker has abandoned the handoff.
    bool give(T&& item)
    {
        if (m_abandoned.load(std::memory_order_acquire)) return false;
        m_filling.push_back(std::move(item));
        return m_filling.size() < m_batchSize || handOver();
    }
    // No more items: the taker gets what is left, then nothing.
    void finish()
    {
        if (!m_filling.empty()) handOver();
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    // The taker's side: gives back the batch taken before and takes the next one. The batch is empty
    // once the giver has finished and everything was taken, or once the work was abandoned.
    std::vector<T> take(std::vector<T>&& done)
    {
        std::unique_lock lock(m_mutex);
        if (!done.empty()) m_done.push_back(std::move(done));
        m_changed.wait(lock, [&] { return m_abandoned || m_finished || !m_ready.empty(); });
        if (m_abandoned || m_ready.empty()) return {};
        std::vector<T> batch = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return batch;
    }

    // Either side: what was not taken is dropped, and neither side waits any more.
    void abandon()
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_ready.clear();
        m_changed.notify_all();
    }

private:
    bool handOver()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_abandoned || m_ready.size() < m_waiting; });
        if (m_abandoned) return false;
        m_ready.push_back(std::move(m_filling));
        m_changed.notify_all();
        std::vector<T> done;
        if (!m_done.empty()) {
            done = std::move(m_done.front());
            m_done.pop_front();
        }
        lock.unlock();
        done.clear();
        m_filling = std::move(done);
        m_filling.reserve(m_batchSize);
        return true;
    }

    const std::size_t m_batchSize;
    const std::size_t m_waiting;
    std::vector<T> m_filling; // the giver's own
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<T>> m_ready;
    std::deque<std::vector<T>> m_done; // given back, to be destroyed by the giver
    std::atomic<bool> m_abandoned = false;
    bool m_finished = false;
};
