#include "frmmain.h"

#include "family.h"
#include "textbox.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{

template <class W> W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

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
    connectHandlers();
}

frmMain::~frmMain()
{
    // Destroying the widgets takes the focus away from a box; nothing may reach the file then.
    m_ending = true;
    delete m_boxWatcher;
    delete m_menuKeys;
    CloseDB();
}

void frmMain::createControls()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("view"));
    setCentralWidget(view);

    Line1 = named<QFrame>(view, "Line1");
    cIndividual = named<QPushButton>(view, "cIndividual");
    Label5 = named<QLabel>(view, "Label5");
    tName = named<LineBox>(view, "tName");
    Label12 = named<QLabel>(view, "Label12");
    cParents = named<QPushButton>(view, "cParents");
    cPEdit = named<QPushButton>(view, "cPEdit");
    cPDelete = named<QPushButton>(view, "cPDelete");
    Image1 = named<QLabel>(view, "Image1");
    Label9 = named<QLabel>(view, "Label9");
    Label10 = named<QLabel>(view, "Label10");
    listParent = named<QListWidget>(view, "listParent");
    Label6 = named<QLabel>(view, "Label6");
    cboSex = named<QComboBox>(view, "cboSex");
    lAge = named<QLabel>(view, "lAge");
    labAge = named<QLabel>(view, "labAge");
    Frame1 = named<QGroupBox>(view, "Frame1");
    Label1 = named<QLabel>(Frame1, "Label1");
    tBornDate = named<LineBox>(Frame1, "tBornDate");
    Label2 = named<QLabel>(Frame1, "Label2");
    tBornPlace = named<LineBox>(Frame1, "tBornPlace");
    Frame2 = named<QGroupBox>(view, "Frame2");
    Label3 = named<QLabel>(Frame2, "Label3");
    tDeadDate = named<LineBox>(Frame2, "tDeadDate");
    Label4 = named<QLabel>(Frame2, "Label4");
    tDeadPlace = named<LineBox>(Frame2, "tDeadPlace");
    Label15 = named<QLabel>(view, "Label15");
    Label11 = named<QLabel>(view, "Label11");
    cSibling = named<QPushButton>(view, "cSibling");
    cSEdit = named<QPushButton>(view, "cSEdit");
    cBDelete = named<QPushButton>(view, "cBDelete");
    Label13 = named<QLabel>(view, "Label13");
    cSpouse = named<QPushButton>(view, "cSpouse");
    cHEdit = named<QPushButton>(view, "cHEdit");
    cHDelete = named<QPushButton>(view, "cHDelete");
    Label7 = named<QLabel>(view, "Label7");
    listSibling = named<QListWidget>(view, "listSibling");
    listSpouse = named<QListWidget>(view, "listSpouse");
    listDate = named<QListWidget>(view, "listDate");
    Label8 = named<QLabel>(view, "Label8");
    tNote = named<PlainTextBox>(view, "tNote");
    Label14 = named<QLabel>(view, "Label14");
    cChild = named<QPushButton>(view, "cChild");
    cCEdit = named<QPushButton>(view, "cCEdit");
    cCDelete = named<QPushButton>(view, "cCDelete");
    listChild = named<QListWidget>(view, "listChild");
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
    // The Family menu's windows look at the whole family; they come from familyviews/.
    mnuFamily = menu("mnuFamily", QStringLiteral("&Family"));
    mnuFamilyTree = item(mnuFamily, "mnuFamilyTree", QStringLiteral("Family &tree"), Qt::CTRL | Qt::Key_T);
    mnuFamilyCheck = item(mnuFamily, "mnuFamilyCheck", QStringLiteral("Family &check"), Qt::CTRL | Qt::Key_K);
    separator(mnuFamily, "mnuFamilyLine");
    mnuRename = item(mnuFamily, "mnuRename", QStringLiteral("&Rename individual\u2026"), Qt::CTRL | Qt::Key_R);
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
    return entries(listDate);
}
