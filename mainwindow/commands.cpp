// Startup, Open, Exit and the commands that change which individual is current or remove individuals.
#include "frmmain.h"

#include "errors.h"
#include "family.h"
#include "filelock.h"
#include "guard.h"
#include "info.h"
#include "textbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

void frmMain::connectHandlers()
{
    watchEditBoxes();
    watchMenuKeys();
    const auto on = [this](auto* sender, auto signal, void (frmMain::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    on(mnuOpen, &QAction::triggered, &frmMain::mnuOpen_Click);
    on(mnuClear, &QAction::triggered, &frmMain::mnuClear_Click);
    on(mnuExit, &QAction::triggered, &frmMain::ExitDorvane);
    on(mnuDelete, &QAction::triggered, &frmMain::DeleteRecord);
    on(mnuHelp1, &QAction::triggered, &frmMain::mnuHelp1_Click);
    on(mnuAbout, &QAction::triggered, &frmMain::mnuAbout_Click);
    on(listSpouse, &QListWidget::currentRowChanged, &frmMain::listSpouse_Click);
    on(listDate, &QListWidget::currentRowChanged, &frmMain::listDate_Click);
    // Each period stays beside its spouse however either list is scrolled; a scroll bar set to the
    // value it already has does not signal, so the two stop after one round.
    QScrollBar* spouseBar = listSpouse->verticalScrollBar();
    QScrollBar* dateBar = listDate->verticalScrollBar();
    connect(spouseBar, &QScrollBar::valueChanged, dateBar, &QScrollBar::setValue);
    connect(dateBar, &QScrollBar::valueChanged, spouseBar, &QScrollBar::setValue);
    for (QListWidget* list : {listParent, listSpouse, listSibling, listChild}) {
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, list] { runGuarded([this, list] { list_DblClick(list); }); });
    }
}

bool frmMain::runGuarded(const std::function<void()>& handler)
{
    std::optional<bool> goneElsewhere;
    const bool done = guarded(m_seams.messages, [&] {
        try {
            handler();
        } catch (const RecordChanged& changed) {
            goneElsewhere = changed.gone();
            m_seams.messages.information(changed.description(), QStringLiteral("Family file changed"));
        }
    });
    if (done && !goneElsewhere) return true;
    reshowFromRecord(goneElsewhere.value_or(false));
    return false;
}

void frmMain::reshowFromRecord(bool followGone) noexcept
{
    if (m_ending || !IsDBOpen()) return;
    try {
        IndividualSet->CancelUpdate();
        if (followGone) {
            showFollowingRecord();
            return;
        }
        if (!IndividualSet->HasCurrentRecord()) {
            showEmptyFamily();
            return;
        }
        ClearRecordView();
        ShowRecord();
    } catch (const std::exception&) {
        // The failure being reported already says what went wrong; the view stays empty, and takes no
        // command that needs a record when there is none.
        ClearRecordView();
        if (!IndividualSet->HasCurrentRecord()) showEmptyFamily();
    }
}

bool frmMain::showFollowingRecord()
{
    IndividualSet->MoveNext();
    if (IndividualSet->Eof()) IndividualSet->MoveFirst();
    if (!IndividualSet->HasCurrentRecord()) {
        showEmptyFamily();
        return false;
    }
    ClearRecordView();
    ShowRecord();
    return true;
}

void frmMain::Load()
{
    cboSex->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    // Adding the entries made "Male" the current one; the box is cleared, since it shows a sex only once
    // a record is shown.
    ClearRecordView();
    DisableRecordView();
    ShowAbout(this);
}

bool frmMain::OpenDB(const QString& DBName, Database::Access access)
{
    try {
        if (::OpenDB(DBName, access)) {
            watchDailyBackup();
            return true;
        }
        // The message is the one users know; its detail gives the cause, such as a file that is no
        // family file or one that another program has locked.
        m_seams.messages.plain(QStringLiteral("Can't open database."), QString(), OpenDBFailure());
    } catch (const FamilyFileInUse& inUse) {
        m_seams.messages.information(inUse.description(), QStringLiteral("Quendry"));
    }
    return false;
}

void frmMain::mnuOpen_Click()
{
    const std::optional<QString> path = m_seams.openFile.getOpenFileName(
        this, QStringLiteral("Open database file"), QStringLiteral("Database files (*.mdb)"));
    if (path && OpenDB(*path)) showOpenedFile();
}

void frmMain::showOpenedFile()
{
    mnuOpen->setEnabled(false);
    if (!IndividualSet->HasCurrentRecord()) {
        m_seams.messages.information(
            QStringLiteral(
                "The database contains no individual records. You can now start to build a new family "
                "database by entering a individual record of any family member."),
            QStringLiteral("Quendry"));
        showEmptyFamily();
        return;
    }
    EnableRecordView();
    ShowRecord();
}

void frmMain::ExitDorvane()
{
    if (!SaveFocusedBox()) return;
    if (IsDBOpen() && !m_seams.messages.question(QStringLiteral("Are you sure to exit Quendry?"),
                                                 QStringLiteral("Confirmation of Exit")))
        return;
    endProgram();
}

void frmMain::endProgram()
{
    m_ending = true;
    CloseDB();
    // Closing the last window ends the program.
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    bool saved = false;
    runGuarded([&] { saved = SaveFocusedBox(); });
    if (!saved) {
        event->ignore();
        return;
    }
    m_ending = true;
    CloseDB();
    event->accept();
}

void frmMain::list_DblClick(QListWidget* list)
{
    const QListWidgetItem* entry = list->currentItem();
    // An empty entry names no one: there is nothing to move to and no record to offer.
    if (!entry || entry->text().trimmed().isEmpty()) return;
    const QString name = entry->text();
    if (SaveFocusedBox()) DblFindOrAdd(name);
}

void frmMain::DblFindOrAdd(const QString& ItemSelected)
{
    if (FindIndividual(ItemSelected)) {
        ClearRecordView();
        ShowRecord();
        return;
    }
    if (!m_seams.messages.question(QStringLiteral("Record has not been created for ") + ItemSelected +
                                       QStringLiteral(",  Do you want to create it now?"),
                                   QStringLiteral("Confirmation of Creattion of Record")))
        return;
    ClearRecordView();
    showText(tName, ItemSelected);
    CreateIndividual(ItemSelected);
}

void frmMain::DeleteRecord()
{
    if (!SaveFocusedBox() || tName->text().trimmed().isEmpty()) return;
    // Asking about a record that another program has changed or deleted would ask the wrong thing.
    if (IndividualSet->HasCurrentRecord()) IndividualSet->Recheck();
    if (!m_seams.messages.question(QStringLiteral("Are you sure to delete ") + tName->text() +
                                       QStringLiteral("'s record?"),
                                   QStringLiteral("Confirmation of Deletion of Individual Record")))
        return;
    IndividualSet->Delete();
    if (!showFollowingRecord())
        m_seams.messages.information(QStringLiteral("There are no more records in the database"),
                                     QStringLiteral("Database information"));
}

void frmMain::DeleteAllRecords()
{
    ::DeleteAllRecords();
}

void frmMain::mnuClear_Click()
{
    if (!SaveFocusedBox()) return;
    if (!m_seams.messages.question(
            QStringLiteral(
                "This action is going to delete all the individual records in the database. This action "
                "is usually executed when you decide to purge the the content of the database so that "
                "the database will be empty and ready to accept new individual records for a new "
                "family. Are you sure to delete all the records in the database?"),
            QStringLiteral("Confirmation of Deletion of all Individual Records")))
        return;
    if (!BackUpBefore(QStringLiteral("Database \u203a New"))) return;
    DeleteAllRecords();
    showEmptyFamily();
    // The focus is set only now: showing the empty family disables the view, which takes the focus off
    // this button as well.
    cIndividual->setFocus();
}

void frmMain::mnuHelp1_Click()
{
    ShowHelp(this);
}
void frmMain::mnuAbout_Click()
{
    ShowAbout(this);
}
