#pragma once

#include <QProcess>
#include <QString>

// Another process with the family file open as Quendry holds it, until it ends or is killed.
class FamilyHolder
{
public:
    // Returns once the other process has the file open; opened() says whether it did.
    explicit FamilyHolder(const QString& path);
    ~FamilyHolder();
    bool opened() const { return m_opened; }
    // What the other process said when it could not open the file, e.g. "in use".
    const QString& said() const { return m_said; }
    // kill -9: the process ends without closing anything.
    void killHard();
    // Closes its input: the process closes the file and ends.
    void finish();

private:
    QProcess m_process;
    bool m_opened = false;
    QString m_said;
};
