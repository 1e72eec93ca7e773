/*
 * Starts the holder program, reads the one line it answers with, and ends it by a kill or by
 * closing its input.
 */
#include "familyholder.h"

#include "waiting.h"

#include <QElapsedTimer>

FamilyHolder::FamilyHolder(const QString& path)
{
    m_process.start(QStringLiteral(QUENDRY_FAMILY_HOLDER), {path});
    QElapsedTimer waited;
    waited.start();
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !waited.hasExpired(GenerousWait))
        m_process.waitForReadyRead(1000);
    // A holder that could not open the file may have exited already; its line is still buffered,
    // so it is read whatever the state.
    m_said = m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed()
                                     : QStringLiteral("nothing: the holder said no line");
    m_opened = m_said == QLatin1String("open");
}

FamilyHolder::~FamilyHolder()
{
    killHard();
}

void FamilyHolder::killHard()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(GenerousWait);
}

void FamilyHolder::finish()
{
    m_process.closeWriteChannel();
    m_process.waitForFinished(GenerousWait);
}
