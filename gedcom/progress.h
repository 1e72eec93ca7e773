#pragma once

#include <QElapsedTimer>
#include <QString>

// Thrown out of Progress::advance or begin when the user cancelled the work; the work then ends as a
// failure does, leaving nothing half written.
class WorkCancelled
{
};

// Told how far a long piece of work has come. The library reports; the command decides what shows.
// A total of 0 is work whose size is not known beforehand.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void begin(const QString& what, long long total) = 0;
    virtual void advance(long long done) = 0;
    virtual void end() = 0;
};

// A bar on stderr for each step of the work, drawn only when stderr is a terminal and the work has run
// for more than a second since the object was made.
class TerminalProgress : public Progress
{
public:
    TerminalProgress();
    void begin(const QString& what, long long total) override;
    void advance(long long done) override;
    void end() override;

private:
    void draw(long long done);
    bool m_terminal;
    QString m_what;
    long long m_total = 0;
    QElapsedTimer m_started;
    qint64 m_lastDraw = 0;
    bool m_drawn = false;
};

// One step of the work on a progress (which may be null): begun when made, ended when it goes, however
// the step ends.
class ProgressStep
{
public:
    ProgressStep(Progress* progress, const QString& what, long long total) : m_progress(progress)
    {
        if (m_progress) m_progress->begin(what, total);
    }
    ~ProgressStep()
    {
        if (m_progress) m_progress->end();
    }
    ProgressStep(const ProgressStep&) = delete;
    ProgressStep& operator=(const ProgressStep&) = delete;

private:
    Progress* m_progress;
};

// Calls advance every so many steps, so a loop can report cheaply.
inline void Advance(Progress* progress, long long done)
{
    if (progress && done % 1024 == 0) progress->advance(done);
}
