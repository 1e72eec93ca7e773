/*
 * Shows a tree of relatives in a modal dialog and hands back the name of the person picked in it.
 * Names pass between the steps: viewTree reports one, m_reader reads the tree around it, and
 * showTree draws that. Asking for a new centre or adding a relative redraws the open window, while
 * choosing a box stores its name in m_chosen and closes it. ShowFamilyTree then moves the main
 * window to that name. Saving and printing draw the scene shown, with its empty places hidden
 * meanwhile.
 */
#include "frmfamilytree.h"

#include "family.h"
#include "frmmain.h"
#include "treebox.h"
#include "treeoutput.h"
#include "treeview.h"

#include <QAction>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace
{

// The largest part of the screen's free area the window may open with: 1920 by 1080 free gives at
// most 1728 by 972.
constexpr qreal ScreenShare = 0.9;

} // namespace

// FamilyDb and IndividualSet are used at once, so a family file must be open before the window is
// made. The order of the calls counts: connectHandlers needs the widgets and actions
// createControls makes, and fitToTree measures the scene that showTree has filled.
frmFamilyTree::frmFamilyTree(frmMain& main, PictureDesktop& desktop)
    : QDialog(&main), m_main(main), m_desktop(desktop), m_reader(*FamilyDb)
{
    createControls();
    connectHandlers();
    viewTree->showTree(m_reader.read(IndividualSet->Bookmark()));
    fitToTree();
}

frmFamilyTree::~frmFamilyTree() = default;

void frmFamilyTree::createControls()
{
    setObjectName(QStringLiteral("frmFamilyTree"));
    setWindowTitle(QStringLiteral("Family tree"));
    setModal(true);
    setSizeGripEnabled(true);
    viewTree = new TreeView(this);
    viewTree->setObjectName(QStringLiteral("viewTree"));
    cSave = new QPushButton(QStringLiteral("Save as picture\u2026"), this);
    cSave->setObjectName(QStringLiteral("cSave"));
    cPrint = new QPushButton(QStringLiteral("Print\u2026"), this);
    cPrint->setObjectName(QStringLiteral("cPrint"));
    cFit = new QPushButton(QStringLiteral("Fit to window"), this);
    cFit->setObjectName(QStringLiteral("cFit"));
    cFit->setToolTip(QStringLiteral("Ctrl+9"));
    cClose = new QPushButton(QStringLiteral("Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    // Enter belongs to the tree, where it chooses the current box.
    for (QPushButton* button : {cSave, cPrint, cFit, cClose})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cSave);
    buttons->addWidget(cPrint);
    buttons->addStretch();
    buttons->addWidget(cFit);
    buttons->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTree, 1);
    layout->addLayout(buttons);

    // These actions belong to the dialog and keep the default window-wide context, so zooming
    // works with the focus on a button too.
    const auto zoomKey = [this](const QList<QKeySequence>& keys, void (TreeView::*zoom)()) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, viewTree, zoom);
        addAction(action);
    };
    zoomKey({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &TreeView::zoomIn);
    zoomKey({QKeySequence::ZoomOut}, &TreeView::zoomOut);
    zoomKey({QKeySequence(Qt::CTRL | Qt::Key_0)}, &TreeView::zoomReset);
    zoomKey({QKeySequence(Qt::CTRL | Qt::Key_9)}, &TreeView::zoomToFit);
    viewTree->setFocus();

    const auto addKey = [this](const char* name, const QString& text, Qt::Key key) {
        auto* action = new QAction(text, viewTree);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        // The letters are the tree's own: in a box of the form they are typed.
        action->setShortcutContext(Qt::WidgetShortcut);
        viewTree->addAction(action);
        return action;
    };
    mnuAddFather = addKey("mnuAddFather", QStringLiteral("Add &father\u2026"), Qt::Key_F);
    mnuAddMother = addKey("mnuAddMother", QStringLiteral("Add &mother\u2026"), Qt::Key_M);
    mnuAddSpouse = addKey("mnuAddSpouse", QStringLiteral("Add &spouse\u2026"), Qt::Key_S);
    mnuAddChild = addKey("mnuAddChild", QStringLiteral("Add &child\u2026"), Qt::Key_C);
    mnuAddSibling = addKey("mnuAddSibling", QStringLiteral("Add &brother or sister\u2026"), Qt::Key_B);
    viewTree->setEmptyPlaceCommands(mnuAddFather, mnuAddMother, mnuAddSpouse);
}

void frmFamilyTree::connectHandlers()
{
    connect(viewTree, &TreeView::centreAsked, this,
            [this](const QString& name) { m_main.runGuarded([&] { viewTree_CentreAsked(name); }); });
    connect(viewTree, &TreeView::chosen, this,
            [this](const QString& name) { m_main.runGuarded([&] { viewTree_Chosen(name); }); });
    connect(cSave, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cSave_Click(); }); });
    connect(cPrint, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cPrint_Click(); }); });
    // The keys stay with the tree, as they do after Ctrl+9.
    connect(cFit, &QPushButton::clicked, this, [this] {
        viewTree->zoomToFit();
        viewTree->setFocus();
    });
    connect(cClose, &QPushButton::clicked, this, &QDialog::reject);
    const auto onAdd = [this](QAction* action, FormStart start, frmFamily::Focus focus) {
        connect(action, &QAction::triggered, this,
                [this, start, focus] { m_main.runGuarded([&] { addRelative(start, focus); }); });
    };
    // Father, mother and sibling all begin with the person as a Child; only the place that gets
    // the focus tells them apart.
    onAdd(mnuAddFather, FormStart::Child, frmFamily::Focus::FirstPartner);
    onAdd(mnuAddMother, FormStart::Child, frmFamily::Focus::SecondPartner);
    onAdd(mnuAddSpouse, FormStart::Partner, frmFamily::Focus::FirstPartner);
    onAdd(mnuAddChild, FormStart::WithSpouse, frmFamily::Focus::NewChild);
    onAdd(mnuAddSibling, FormStart::Child, frmFamily::Focus::NewChild);
}

void frmFamilyTree::keyPressEvent(QKeyEvent* event)
{
    // No button is a default, so that Enter in the tree chooses a box; on a button, Enter presses it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    // The Enter of the number pad carries KeypadModifier, so that bit is masked out; with Ctrl,
    // Shift or Alt held the key goes on to QDialog.
    if (enter && button && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFamilyTree::fitToTree()
{
    const QSize tree = viewTree->sceneRect().size().toSize();
    // What the dialog needs around the tree: a dialog hint of 600 by 450 with a tree hint of 580
    // by 380 leaves 20 by 70.
    const QSize chrome = sizeHint() - viewTree->sizeHint();
    // Room for the view's frame on both sides and for a scroll bar, added to the width and the
    // height alike. A frame of 1 and a bar of 16 give 18.
    const int frame = 2 * viewTree->frameWidth() + viewTree->verticalScrollBar()->sizeHint().width();
    QSize wanted = tree + chrome + QSize(frame, frame);
    const QScreen* screen = m_main.screen() ? m_main.screen() : QGuiApplication::primaryScreen();
    if (screen) wanted = wanted.boundedTo(screen->availableSize() * ScreenShare);
    resize(wanted);
}

void frmFamilyTree::viewTree_CentreAsked(const QString& name)
{
    viewTree->showTree(m_reader.read(name));
}

void frmFamilyTree::viewTree_Chosen(const QString& name)
{
    // Stored before accept ends exec, since ShowFamilyTree reads it right after. A window closed
    // by reject leaves it empty.
    m_chosen = name;
    accept();
}

void frmFamilyTree::addRelative(FormStart start, frmFamily::Focus focus)
{
    const TreeBox* box = viewTree->currentBox();
    if (!box) return;
    // For a spouse the focus passed in is FirstPartner; it moves to SecondPartner when that place
    // has no name, and stays otherwise.
    const FamilyForm form = StartFamilyForm(*FamilyDb, box->person().name, start);
    // A spouse goes into the partner's place left empty.
    if (start == FormStart::Partner && form.partners[1].name.isEmpty()) focus = frmFamily::Focus::SecondPartner;
    // Both names are copied before the form opens, because the tree is read anew afterwards and
    // its boxes are looked up again by name. The centre stays the same even when the command was
    // given on another box.
    const QString centre = viewTree->centreBox()->person().name;
    const QString acted = box->person().name;
    if (!ShowFamilyForm(m_main, this, form, focus)) return;
    viewTree->showTree(m_reader.read(centre));
    viewTree->setFocus();
    // The keyboard stays on the person the command was given on.
    for (TreeBox* drawn : viewTree->boxes()) {
        // The first box of that name wins when two carry the same one; with no match the current
        // box stays as showTree left it.
        if (drawn->person().name == acted) {
            viewTree->setCurrentBox(drawn);
            break;
        }
    }
}

QString frmFamilyTree::title() const
{
    return TreeTitle(viewTree->centreBox() ? viewTree->centreBox()->person().name : QString(),
                     m_main.seams().clock.today());
}

void frmFamilyTree::cSave_Click()
{
    const std::optional<QString> path = m_desktop.pictureFileName(this);
    if (!path) return;
    // The empty places serve for adding relatives on screen; they are hidden while the scene is
    // drawn to the file and shown again before a failure is told.
    viewTree->setEmptyPlacesShown(false);
    const bool saved = SavePicture(*viewTree->scene(), *path, title());
    viewTree->setEmptyPlacesShown(true);
    if (!saved)
        m_main.seams().messages.information(
            QStringLiteral("The picture could not be written to %1. A picture is saved as PNG, SVG or PDF, "
                           "by the end of its name: .png, .svg or .pdf.")
                .arg(*path),
            QStringLiteral("Save as picture"));
}

void frmFamilyTree::cPrint_Click()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before setUpPrinter, so that what is changed there is laid over this page and not
    // overwritten by it.
    UseTreePage(printer);
    if (!m_desktop.setUpPrinter(this, printer)) return;
    viewTree->setEmptyPlacesShown(false);
    const bool printed = PrintPicture(*viewTree->scene(), printer, title());
    viewTree->setEmptyPlacesShown(true);
    if (!printed)
        m_main.seams().messages.information(QStringLiteral("The family tree could not be printed."),
                                            QStringLiteral("Print"));
}

void ShowFamilyTree(frmMain& main, PictureDesktop& desktop)
{
    const QString current = IndividualSet->Value(NameField).value_or(QString());
    QString chosen;
    {
        // The inner block destroys the dialog before DblFindOrAdd runs. chosenName returns a
        // reference into the window, so the name is copied out first.
        frmFamilyTree window(main, desktop);
        window.exec();
        chosen = window.chosenName();
    }
    // The individual shown already needs no finding: with two records of one name, finding it by name
    // would move to the other.
    if (!chosen.isEmpty() && chosen != current) main.DblFindOrAdd(chosen);
}
