#pragma once

#include "gedcomwriter.h"
#include "report.h"

#include <QByteArray>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// Parts of a GEDCOM file written on threads of their own, a few at a time, and given to the file's
// writer in the order they were added, each with what it reported not carried. A part reads only what
// stays unchanged while parts are in flight. What a part throws reaches the caller, typed, when that
// part's turn comes.
class PartWriters
{
public:
    PartWriters(GedcomWriter& out, ReportItems& notCarried);
    ~PartWriters(); // the parts in flight are dropped, each thread stopped once done with its part
    PartWriters(const PartWriters&) = delete;
    PartWriters& operator=(const PartWriters&) = delete;

    // Waits for the oldest part first when as many as the threads are in flight.
    void add(std::function<void(GedcomWriter&)> write);
    // Every part added is written out.
    void finish();

    // The list of the part this thread is writing, or nullptr on a thread that writes none.
    static std::vector<ReportItem>* partNotCarried();

private:
    struct Part {
        QByteArray lines;
        std::vector<ReportItem> notCarried;
    };
    void work();
    void takeOldest();
    void stop();

    static constexpr std::size_t Threads = 6;
    GedcomWriter& m_out;
    ReportItems& m_notCarried;
    std::deque<std::future<Part>> m_parts; // in the order added
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<std::packaged_task<Part()>> m_waiting; // not yet taken by a thread
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last, so that they start once the rest is there
};
