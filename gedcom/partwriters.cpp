/*
 * Each part is formatted into a buffer of its own on the pool, while the shared writer's lines and
 * the report items are added to only on the caller's thread, which keeps them in order without a
 * lock. The destructor writes nothing out, so finish() has to come before it.
 */
#include "partwriters.h"

#include <QBuffer>
#include <QtConcurrent/QtConcurrentRun>

// Twice as many parts in flight as threads, so that the pool stays busy while the oldest is written out.
PartWriters::PartWriters(GedcomWriter& out, ReportItems& notCarried)
    : m_out(out), m_notCarried(notCarried),
      m_window(2 * static_cast<std::size_t>(std::max(1, m_pool.maxThreadCount())))
{
}

PartWriters::~PartWriters()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void PartWriters::add(Part write)
{
    if (m_parts.size() >= m_window) takeOldest();
    // The version is read here, before the task starts, so the task does not use m_out.
    m_parts.push_back(QtConcurrent::run(&m_pool, [write = std::move(write), version = m_out.version()] {
        Written written;
        try {
            QBuffer buffer(&written.lines);
            buffer.open(QIODevice::WriteOnly);
            GedcomWriter out(buffer, version);
            write(out, written.said);
            out.flush();
        } catch (...) {
            written.failure = std::current_exception();
        }
        return written;
    }));
}

void PartWriters::finish()
{
    while (!m_parts.empty())
        takeOldest();
}

void PartWriters::takeOldest()
{
    Written part = m_parts.front().takeResult();
    // Taken off the queue before a failure is rethrown, so a later call goes on with the next
    // part.
    m_parts.pop_front();
    if (part.failure) std::rethrow_exception(part.failure);
    m_out.lines(part.lines);
    for (ReportItem& item : part.said)
        m_notCarried.push_back(std::move(item));
}
