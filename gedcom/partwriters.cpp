#include "partwriters.h"

#include <QBuffer>
#include <QScopeGuard>

namespace
{

thread_local std::vector<ReportItem>* t_notCarried = nullptr;

} // namespace

PartWriters::PartWriters(GedcomWriter& out, ReportItems& notCarried)
    : m_out(out), m_notCarried(notCarried)
{
    // A thread the system refuses fails the export, after the threads already made are stopped.
    try {
        for (std::size_t k = 0; k < Threads; ++k)
            m_threads.emplace_back([this] { work(); });
    } catch (...) {
        stop();
        throw;
    }
}

PartWriters::~PartWriters()
{
    stop();
}

void PartWriters::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_waiting.clear();
    }
    m_added.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

// The threads stay for every part, so that a part costs no thread of its own.
void PartWriters::work()
{
    for (;;) {
        std::packaged_task<Part()> part;
        {
            std::unique_lock lock(m_mutex);
            m_added.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            if (m_stop) return;
            part = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        part();
    }
}

void PartWriters::add(std::function<void(GedcomWriter&)> write)
{
    if (m_parts.size() == Threads) takeOldest();
    std::packaged_task<Part()> part([write = std::move(write)] {
        Part written;
        t_notCarried = &written.notCarried;
        const auto done = qScopeGuard([] { t_notCarried = nullptr; });
        QBuffer buffer(&written.lines);
        buffer.open(QIODevice::WriteOnly);
        GedcomWriter out(buffer);
        write(out);
        out.flush();
        return written;
    });
    m_parts.push_back(part.get_future());
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(part));
    }
    m_added.notify_one();
}

void PartWriters::finish()
{
    while (!m_parts.empty())
        takeOldest();
}

std::vector<ReportItem>* PartWriters::partNotCarried()
{
    return t_notCarried;
}

void PartWriters::takeOldest()
{
    Part part = m_parts.front().get();
    m_parts.pop_front();
    m_out.lines(part.lines);
    for (ReportItem& item : part.notCarried)
        m_notCarried.push_back(std::move(item));
}
