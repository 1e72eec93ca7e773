/*
 * Starts the holder program and follows it through its first output line.
 */
#include "familyholder.h"

FamilyHolder::FamilyHolder(const QString& path)
{
    m_process.start(QStringLiteral(QUENDRY_FAMILY_HOLDER), {path});
    // Output may arrive in pieces, so this waits for a whole line; ten silent seconds or the
    // program's end also stop it.
    while (m_process.waitForReadyRead(10000) && !m_process.canReadLine()) {
    }
    m_said = QString::fromUtf8(m_process.readLine()).trimmed();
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
    m_process.waitForFinished(10000);
}

void FamilyHolder::finish()
{
    m_process.closeWriteChannel();
    m_process.waitForFinished(10000);
}
