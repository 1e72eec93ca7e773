/*
 * Redraws one line on stderr in place, by a carriage return, with the step's name, a bar and a
 * percentage. begin names the step, advance draws at most once per RedrawMs, and end fills the bar
 * and closes the line if one was drawn.
 */
#include "progress.h"

#include <cstdio>
#include <unistd.h>

namespace
{

constexpr qint64 QuietMs = 1000;
constexpr qint64 RedrawMs = 100;
constexpr int BarWidth = 30;

} // namespace

TerminalProgress::TerminalProgress() : m_terminal(isatty(fileno(stderr)) == 1)
{
    m_started.start();
}

void TerminalProgress::begin(const QString& what, long long total)
{
    m_what = what;
    m_total = total;
    m_drawn = false;
}

void TerminalProgress::advance(long long done)
{
    if (!m_terminal) return;
    const qint64 now = m_started.elapsed();
    if (now <= QuietMs || (m_drawn && now - m_lastDraw < RedrawMs)) return;
    m_lastDraw = now;
    draw(done);
}

void TerminalProgress::draw(long long done)
{
    // With 1024 of 3000 done this gives 34 percent and 10 of the 30 marks; a total of zero stays
    // at 0.
    const int percent = m_total > 0 ? static_cast<int>(std::min<long long>(100, done * 100 / m_total)) : 0;
    const int filled = percent * BarWidth / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", m_what.toLocal8Bit().constData(),
                 QByteArray(filled, '#').constData(), QByteArray(BarWidth - filled, ' ').constData(),
                 percent);
    std::fflush(stderr);
    m_drawn = true;
}

void TerminalProgress::end()
{
    if (m_drawn) {
        draw(m_total);
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
    m_drawn = false;
}
