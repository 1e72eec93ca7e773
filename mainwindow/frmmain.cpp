/*
 * Builds the main window, takes it down again, and gives out the texts of the relation lists to
 * code that reads them through RelationLists. Construction goes from controls to menus to layout
 * to handlers, and the later steps use what the earlier ones made. Destruction goes the other way:
 * handlers are silenced first through m_ending, then the event filters go, and only then is the
 * family file closed.
 */
#include "frmmain.h"

#include "family.h"

#include <QAction>
#include <QListWidget>
#include <QMenuBar>

namespace
{

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

frmMain::frmMain(Seams seams, QWidget* parent) : QMainWindow(parent), m_seams(seams)
{
    setObjectName(QStringLiteral("frmMain"));
    createControls();
    createMenus();
    layOut();
    // Comes after the controls and menus because it copies their pointers into m_editBoxes and
    // into the signal connections; a pointer not yet set would be copied as it stood.
    connectHandlers();
}

frmMain::~frmMain()
{
    // Destroying the widgets takes the focus away from a box; nothing may reach the file then.
    m_ending = true;
    // The base class destroys the child widgets only after this class's members are gone. A filter
    // still installed then could get a focus event and read m_editBoxes after its destruction.
    delete m_boxWatcher;
    delete m_menuKeys;
    // After a normal exit endProgram or closeEvent has already called this, so CloseDB has to
    // accept a file that is closed.
    CloseDB();
}

void frmMain::createMenus()
{
    const auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    const auto item = [](QMenu* m, const char* name, const QString& caption, QKeyCombination key) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(key));
        return a;
    };
    const auto separator = [](QMenu* m, const char* name) {
        m->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    mnuFile = menu("mnuFile", QStringLiteral("&Database"));
    mnuOpen = item(mnuFile, "mnuOpen", QStringLiteral("&Open"), Qt::CTRL | Qt::Key_O);
    separator(mnuFile, "mnu1line");
    mnuClear = item(mnuFile, "mnuClear", QStringLiteral("&New"), Qt::CTRL | Qt::Key_C);
    separator(mnuFile, "mnu2line");
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("&Exit"), Qt::CTRL | Qt::Key_E);
    mnuRecord = menu("mnuRecord", QStringLiteral("&Individual"));
    mnuAdd = item(mnuRecord, "mnuAdd", QStringLiteral("&Add"), Qt::CTRL | Qt::Key_A);
    separator(mnuRecord, "mnu3line");
    mnuDelete = item(mnuRecord, "mnuDelete", QStringLiteral("&Delete"), Qt::CTRL | Qt::Key_D);
    separator(mnuRecord, "mnu4line");
    mnuFind = item(mnuRecord, "mnuFind", QStringLiteral("&Find"), Qt::CTRL | Qt::Key_F);
    // The Family menu's windows look at the whole family. They live in familyviews/, which fills
    // this menu (AddFamilyMenu).
    mnuFamily = menu("mnuFamily", QStringLiteral("&Family"));
    mnuHelp = menu("mnuHelp", QStringLiteral("&Help"));
    mnuHelp1 = item(mnuHelp, "mnuHelp1", QStringLiteral("&Help"), Qt::CTRL | Qt::Key_H);
    separator(mnuHelp, "mnu5line");
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("&About"), Qt::CTRL | Qt::Key_B);
}

QStringList frmMain::siblingEntries() const
{
    return entries(listSibling);
}
QStringList frmMain::childEntries() const
{
    return entries(listChild);
}
QStringList frmMain::spouseEntries() const
{
    return entries(listSpouse);
}
QStringList frmMain::dateEntries() const
{
    // Row i here is the marriage period of row i in spouseEntries, so the two lists must keep the
    // same length and order.
    return entries(listDate);
}
