/*
 * Lists the backups of the open family file and writes the chosen one out as a new file, which is
 * then opened. The constructor adds one row for each entry of m_backups in the same order, so a
 * row's index is also the index of its backup. Cancelling the save dialog, choosing a refused path
 * or a failed copy leaves the window open for another try; success closes it and hands the path to
 * the main window.
 */
#include "restorewindow.h"

#include "family.h"
#include "frmmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const QString Title = QStringLiteral("Restore a backup");

} // namespace

// ListBackups reads m_family, so m_family must stay declared before m_backups: members are
// initialised in the order of their declaration, not of this list.
frmRestoreBackup::frmRestoreBackup(frmMain& main)
    : QDialog(&main), m_main(main), m_family(FamilyPath(*FamilyDb)), m_backups(ListBackups(m_family))
{
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(Title);
    setSizeGripEnabled(true);
    listBackups = new QTreeWidget(this);
    listBackups->setObjectName(QStringLiteral("listBackups"));
    listBackups->setHeaderLabels({QStringLiteral("Made"), QStringLiteral("Individuals")});
    listBackups->setRootIsDecorated(false);
    listBackups->setMinimumSize(420, 200);
    listBackups->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (const Backup& backup : m_backups) {
        auto* row = new QTreeWidgetItem(listBackups);
        row->setText(0, QLocale().toString(backup.made, QLocale::LongFormat));
        const long long individuals = IndividualsIn(backup.path);
        // A negative count marks a backup that could not be read. Its row stays in the list, which
        // keeps the rows in step with m_backups.
        row->setText(1, individuals < 0 ? QStringLiteral("cannot be read") : QLocale().toString(individuals));
    }
    cOpenCopy = new QPushButton(QStringLiteral("&Open a copy\u2026"), this);
    cOpenCopy->setObjectName(QStringLiteral("cOpenCopy"));
    cOpenCopy->setAutoDefault(false);
    cOpenCopy->setEnabled(!m_backups.empty());
    cClose = new QPushButton(QStringLiteral("&Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    cClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cOpenCopy);
    buttons->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listBackups);
    layout->addLayout(buttons);
    if (!m_backups.empty()) listBackups->setCurrentItem(listBackups->topLevelItem(0));

    connect(cOpenCopy, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cOpenCopy_Click(); }); });
    connect(cClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRestoreBackup::cOpenCopy_Click()
{
    const int row = listBackups->currentItem() ? listBackups->indexOfTopLevelItem(listBackups->currentItem()) : -1;
    if (row < 0) return;
    const Backup& backup = m_backups[row];
    const QFileInfo family(m_family);
    // Suggests a name beside the family file: "family.mdb" gives "family restored ", then the
    // backup's date and time. Hyphens part the time, 14:05:09 becoming 14-05-09, because Windows
    // allows no colon in a file name.
    const QString suggested =
        family.dir().filePath(family.completeBaseName() + QStringLiteral(" restored ") +
                              backup.made.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".mdb"));
    const std::optional<QString> copy = m_main.seams().saveFile.getSaveFileName(
        this, QStringLiteral("Save the backup as a family file"), suggested, QStringLiteral("Database files (*.mdb)"));
    if (!copy) return;
    // This test has to come before the removal below, which would otherwise delete the open family
    // file or the very backup about to be copied.
    if (QFileInfo(*copy).absoluteFilePath() == family.absoluteFilePath() ||
        QFileInfo(*copy).absoluteFilePath() == QFileInfo(backup.path).absoluteFilePath()) {
        m_main.seams().messages.information(
            QStringLiteral("The copy needs a name of its own: the open family file and the backup stay as they are."),
            Title);
        return;
    }
    // A file the save dialog agreed to replace goes first; QFile::copy never overwrites.
    if (QFileInfo::exists(*copy)) QFile::remove(*copy);
    if (!QFile::copy(backup.path, *copy)) {
        m_main.seams().messages.plain(QStringLiteral("The copy could not be written to ") + *copy + QLatin1Char('.'));
        return;
    }
    // QFile::copy takes over the source's permissions, so a read-only backup would yield a family
    // file that cannot be changed. The owner gets write access here, before the file is opened.
    QFile::setPermissions(*copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    accept();
    // exec in ShowRestoreBackup returns only after this handler, so the dialog object still
    // exists, though hidden, while the copy is opened.
    m_main.OpenGivenFile(*copy);
}

void ShowRestoreBackup(frmMain& main)
{
    frmRestoreBackup window(main);
    window.exec();
}
