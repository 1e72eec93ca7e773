#pragma once

#include "backup.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class frmMain;

// Family > Restore a backup: the backups of the open family file with their date and number of
// individuals. "Open a copy" saves the chosen backup under a name the user gives and opens that copy;
// the open family file is never overwritten.
class frmRestoreBackup : public QDialog
{
    Q_OBJECT
public:
    explicit frmRestoreBackup(frmMain& main);

    QTreeWidget* listBackups;
    QPushButton* cOpenCopy;
    QPushButton* cClose;

private:
    void cOpenCopy_Click();

    frmMain& m_main;
    QString m_family;
    std::vector<Backup> m_backups;
};

void ShowRestoreBackup(frmMain& main);
