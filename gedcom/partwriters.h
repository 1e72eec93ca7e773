#pragma once

#include "gedcomwriter.h"
#include "report.h"

#include <QByteArray>
#include <QFuture>
#include <QThreadPool>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

// What a part of an export says it could not carry as it stood.
using Said = std::vector<ReportItem>;

// Parts of a GEDCOM file formatted on Qt's thread pool, a window of them at a time, and given to the
// file's writer in the order they were added, each with the report items it returned. A part reads only
// what stays unchanged while parts are in flight. What a part throws reaches the caller, typed, when that
// part's turn comes.
class PartWriters
{
public:
    using Part = std::function<void(GedcomWriter&, Said&)>;
    PartWriters(GedcomWriter& out, ReportItems& notCarried);
    ~PartWriters(); // the parts not begun are dropped, the ones begun finished
    PartWriters(const PartWriters&) = delete;
    PartWriters& operator=(const PartWriters&) = delete;

    // Writes out the oldest part first when the window is full.
    void add(Part write);
    // Every part added is written out.
    void finish();

private:
    struct Written {
        QByteArray lines;
        Said said;
        std::exception_ptr failure;
    };
    void takeOldest();

    GedcomWriter& m_out;
    ReportItems& m_notCarried;
    QThreadPool m_pool;
    std::size_t m_window;
    std::deque<QFuture<Written>> m_parts; // in the order added
};
