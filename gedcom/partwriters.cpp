#include "partwriters.h"

#include <QBuffer>
#include <iterator>

namespace
{

thread_local std::vector<ReportItem>* t_notCarried = nullptr;

} // namespace

PartWriters::PartWriters(GedcomWriter& out, std::vector<ReportItem>& notCarried)
    : m_out(out), m_notCarried(notCarried)
{
}

PartWriters::~PartWriters() = default;

void PartWriters::add(std::function<void(GedcomWriter&)> write)
{
    if (m_parts.size() == InFlight) takeOldest();
    m_parts.push_back(std::async(std::launch::async, [write = std::move(write)] {
        Part part;
        t_notCarried = &part.notCarried;
        {
            QBuffer buffer(&part.lines);
            buffer.open(QIODevice::WriteOnly);
            GedcomWriter out(buffer);
            write(out);
        }
        t_notCarried = nullptr;
        return part;
    }));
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
    m_notCarried.insert(m_notCarried.end(), std::make_move_iterator(part.notCarried.begin()),
                        std::make_move_iterator(part.notCarried.end()));
}
