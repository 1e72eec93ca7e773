#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Items made on a thread of their own, a batch at a time and a few batches ahead of the one in use: a
// pass reads while the work on what it read goes on, in bounded memory. What the maker throws reaches
// the user, with the same type, after every item made before it.
template <class T> class ReadAhead
{
public:
    static constexpr std::size_t BatchSize = 256;

    // fill adds up to BatchSize items to the emptied batch it is given, and says whether more follow.
    explicit ReadAhead(std::function<bool(std::vector<T>&)> fill)
        : m_fill(std::move(fill)), m_maker([this] { make(); })
    {
    }
    // Stops the maker after the batch it is filling.
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_maker.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next batch, nullptr past the last; the batch given before goes back to be filled again.
    const std::vector<T>* next()
    {
        std::unique_lock lock(m_mutex);
        if (m_holding) {
            m_holding = false;
            ++m_used;
            m_changed.notify_all();
        }
        m_changed.wait(lock, [this] { return m_used < m_made || m_end; });
        if (m_used < m_made) {
            m_holding = true;
            return &m_batches[m_used % Batches];
        }
        if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
        return nullptr;
    }

private:
    static constexpr std::size_t Batches = 4;

    void make()
    {
        for (bool more = true; more;) {
            std::vector<T>* batch;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_made - m_used < Batches; });
                if (m_stop) return;
                batch = &m_batches[m_made % Batches];
            }
            // The items of the batch given back go here, on this thread.
            batch->clear();
            std::exception_ptr error;
            try {
                more = m_fill(*batch);
            } catch (...) {
                error = std::current_exception();
                more = false;
            }
            {
                const std::lock_guard lock(m_mutex);
                ++m_made;
                m_end = !more;
                m_error = error;
            }
            m_changed.notify_all();
        }
    }

    std::function<bool(std::vector<T>&)> m_fill;
    std::vector<T> m_batches[Batches];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_made = 0, m_used = 0; // batches filled, and given back
    bool m_holding = false, m_end = false, m_stop = false;
    std::exception_ptr m_error;
    std::thread m_maker; // last, so that it starts once the rest is there
};
