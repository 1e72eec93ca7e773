// The family form on a real X server: a family of three generations entered through the form and the
// tree window, each name typed once, read back from the file; and the form's keys.
#include "activewindow.h"
#include "familycheck.h"
#include "familyformwindow.h"
#include "familymenu.h"
#include "frmfamilytree.h"
#include "treebox.h"
#include "treeview.h"
#include "windowfixture.h"

#include "family.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

namespace
{

// Runs `act` on the next modal window of type W once the window manager has made it active, polling,
// since it opens a few turns of the event loop later; the window is closed afterwards if `act` left it
// open (a check failed). A window that never comes, or never becomes active, fails the test with that
// cause. The watch ends with the object, so that a window that never came can not be met by a later
// test.
template <class W> class OnNextModal
{
public:
    explicit OnNextModal(std::function<void(W&)> act) : m_poll(new QTimer)
    {
        m_waited.start();
        QObject::connect(m_poll, &QTimer::timeout, [this, act = std::move(act)] {
            auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!window && !m_waited.hasExpired(GenerousWait)) return;
            m_poll->stop();
            const QString kind = QString::fromLatin1(W::staticMetaObject.className());
            if (!window) {
                QTest::qFail(qPrintable(QStringLiteral("no %1 window opened").arg(kind)), __FILE__, __LINE__);
                return;
            }
            seen = true;
            if (WaitUntilActive(window, GenerousWait))
                act(*window);
            else
                QTest::qFail(qPrintable(QStringLiteral("the %1 window never became active").arg(kind)), __FILE__,
                             __LINE__);
            if (window->isVisible()) window->reject();
        });
        m_poll->start(5);
    }
    ~OnNextModal() { delete m_poll; }
    OnNextModal(const OnNextModal&) = delete;
    OnNextModal& operator=(const OnNextModal&) = delete;
    bool seen = false;

private:
    QTimer* m_poll;
    QElapsedTimer m_waited;
};

// Counts the windows a user sees open: dialogs, not popups.
class WindowCounter : public QObject
{
public:
    WindowCounter() { qApp->installEventFilter(this); }
    ~WindowCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Show && widget && widget->isWindow() &&
            widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
            ++shown;
        return false;
    }
};

void typeInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, text);
}

void enterPerson(const FamilyFormRow& row, const QString& name, const QString& sex = QString(),
                 const QString& born = QString())
{
    typeInto(row.name, name);
    if (!sex.isEmpty()) row.sex->setCurrentText(sex);
    if (!born.isEmpty()) typeInto(row.bornDate, born);
}

TreeBox* box(const frmFamilyTree& window, const QString& name)
{
    for (TreeBox* b : window.viewTree->boxes())
        if (b->person().name == name) return b;
    return nullptr;
}

// The parents of `name`, entered in the form the tree opens with F on its box.
enum class Command { Key, EmptyPlace };

bool addParents(frmFamilyTree& tree, const QString& name, const QString& father, const QString& mother,
                Command command = Command::Key)
{
    TreeBox* child = box(tree, name);
    if (!child) return false;
    tree.viewTree->setCurrentBox(child);
    OnNextModal<frmFamily> formWatch(
        [&](frmFamily& form) {
            QCOMPARE(form.children.front().name->text(), name);
            QCOMPARE(QApplication::focusWidget(), form.partners[0].name);
            enterPerson(form.partners[0], father, QStringLiteral("Male"));
            enterPerson(form.partners[1], mother, QStringLiteral("Female"));
            QTest::keyClick(form.partners[1].bornDate, Qt::Key_Return);
        });
    // The window the form was closed over becomes active again once the window manager says so.
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == tree.viewTree; }, GenerousWait)) {
        QTest::qFail("the keyboard never came back to the tree", __FILE__, __LINE__);
        return false;
    }
    if (command == Command::Key) {
        QTest::keyClick(tree.viewTree, Qt::Key_F);
    } else {
        // The empty place where the father would be, left of the mother's.
        const QList<EmptyPlace*> places = tree.viewTree->emptyPlaces();
        if (places.size() != 2 || places[0]->text() != QStringLiteral("Add father\u2026")) {
            QTest::qFail("no empty places for the parents", __FILE__, __LINE__);
            return false;
        }
        tree.viewTree->ensureVisible(places[0]);
        const QPoint at = tree.viewTree->mapFromScene(places[0]->sceneBoundingRect().center());
        QTest::mouseClick(tree.viewTree->viewport(), Qt::LeftButton, {}, at);
    }
    return formWatch.seen;
}

// Every record of the file by name, read with SQL.
std::map<QString, std::vector<FieldValue>> records(const FamilyFile& file)
{
    std::map<QString, std::vector<FieldValue>> byName;
    for (long long rowid = 1, found = 0; found < file.count() && rowid < 1000; ++rowid) {
        const std::vector<FieldValue> row = file.row(rowid);
        if (row.empty() || !row[NameField.position]) continue;
        byName[*row[NameField.position]] = row;
        ++found;
    }
    return byName;
}

QStringList listedIn(const std::vector<FieldValue>& row, SlotRange range)
{
    QStringList names;
    for (int p = range.base; p <= range.last && row[static_cast<std::size_t>(p)]; ++p)
        names << *row[static_cast<std::size_t>(p)];
    return names;
}

} // namespace

class FamilyFormTest : public QObject
{
    Q_OBJECT
private slots:
    void threeGenerationsThroughTheFormAndTheTree();
    void keysOfTheForm();
};

void FamilyFormTest::threeGenerationsThroughTheFormAndTheTree()
{
    WindowFixture f;
    f.file.addPerson({.name = QStringLiteral("John Calder"), .sex = QStringLiteral("Male"),
                      .born = QStringLiteral("1950-03-07")});
    AddFamilyMenu(f.w());
    f.openFamily();
    WindowCounter windows;

    {
    OnNextModal<frmFamily> formWatch(
        [](frmFamily& form) {
            QCOMPARE(form.partners[0].name->text(), QStringLiteral("John Calder"));
            QCOMPARE(form.partners[0].state->text(), QStringLiteral("existing record"));
            QCOMPARE(QApplication::focusWidget(), form.partners[1].name);
            enterPerson(form.partners[1], QStringLiteral("Mary  Bell"), QStringLiteral("Female"),
                        QStringLiteral("5/2/1952"));
            QCOMPARE(form.partners[1].state->text(), QStringLiteral("new record"));
            typeInto(form.tMarriedStart, QStringLiteral("06/01/1975"));
            enterPerson(form.children[0], QStringLiteral("Ann Calder"), QStringLiteral("Female"),
                        QStringLiteral("02/01/1976"));
            // One key for the next child's row, the focus in its name box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            // The button's access key presses it a moment later, as it shows the press.
            QTRY_COMPARE_WITH_TIMEOUT(form.children.size(), std::size_t(2), GenerousWait);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form.children[1].name, GenerousWait);
            enterPerson(form.children[1], QStringLiteral("Tom Calder"), QStringLiteral("Male"),
                        QStringLiteral("1978-09-30"));
            QTest::keyClick(form.children[1].bornDate, Qt::Key_Return);
        });
    menuItem(f.w(), "mnuAddFamily")->trigger();
    QVERIFY(formWatch.seen);
    }
    QCOMPARE(f.messages.shown.size(), 0);

    bool parentsSeen[3] = {};
    OnNextModal<frmFamilyTree> treeWatch(
        [&](frmFamilyTree& tree) {
            QVERIFY(box(tree, QStringLiteral("Tom Calder")));
            parentsSeen[0] = addParents(tree, QStringLiteral("John Calder"), QStringLiteral("Rob Calder"),
                                        QStringLiteral("Jean Moss"), Command::EmptyPlace);
            QCOMPARE(tree.viewTree->emptyPlaces().size(), 0);
            // Redrawn around John, with the parents added.
            QCOMPARE(tree.viewTree->centreBox()->person().name, QStringLiteral("John Calder"));
            QCOMPARE(tree.viewTree->currentBox()->person().name, QStringLiteral("John Calder"));
            parentsSeen[1] = addParents(tree, QStringLiteral("Rob Calder"), QStringLiteral("Will Calder"),
                                        QStringLiteral("Eve Hart"));
            parentsSeen[2] = addParents(tree, QStringLiteral("Jean Moss"), QStringLiteral("Sam Moss"),
                                        QStringLiteral("Ida Lane"));
            QVERIFY(box(tree, QStringLiteral("Ida Lane")));
            tree.reject();
        });
    menuItem(f.w(), "mnuFamilyTree")->trigger();
    QVERIFY(treeWatch.seen);
    QVERIFY(parentsSeen[0] && parentsSeen[1] && parentsSeen[2]);
    QVERIFY2(windows.shown <= 6, qPrintable(QString::number(windows.shown)));
    QCOMPARE(f.messages.shown.size(), 0);

    const auto people = records(f.file);
    QCOMPARE(people.size(), std::size_t(10));
    const auto& john = people.at(QStringLiteral("John Calder"));
    const auto& mary = people.at(QStringLiteral("Mary Bell"));
    const QStringList kids{QStringLiteral("Ann Calder"), QStringLiteral("Tom Calder")};
    QCOMPARE(listedIn(john, SpouseSlots), QStringList{QStringLiteral("Mary Bell")});
    QCOMPARE(listedIn(mary, SpouseSlots), QStringList{QStringLiteral("John Calder")});
    QCOMPARE(mary[periodStartPosition(0)], FieldValue(QStringLiteral("1975-06-01")));
    QCOMPARE(john[periodStartPosition(0)], FieldValue(QStringLiteral("1975-06-01")));
    QCOMPARE(listedIn(john, ChildSlots), kids);
    QCOMPARE(listedIn(mary, ChildSlots), kids);
    QCOMPARE(listedIn(people.at(QStringLiteral("Ann Calder")), SiblingSlots), QStringList{QStringLiteral("Tom Calder")});
    QCOMPARE(john[FatherPosition], FieldValue(QStringLiteral("Rob Calder")));
    QCOMPARE(john[MotherPosition], FieldValue(QStringLiteral("Jean Moss")));
    QCOMPARE(listedIn(people.at(QStringLiteral("Jean Moss")), ChildSlots), QStringList{QStringLiteral("John Calder")});
    QCOMPARE(listedIn(people.at(QStringLiteral("Ida Lane")), SpouseSlots), QStringList{QStringLiteral("Sam Moss")});
    QCOMPARE(people.at(QStringLiteral("Jean Moss"))[MotherPosition], FieldValue(QStringLiteral("Ida Lane")));

    const FamilyCheck check(*FamilyDb, QDate(2027, 1, 1));
    QStringList findings;
    for (const Finding& finding : check.findings())
        findings << check.text(finding);
    QCOMPARE(findings, QStringList());
}

void FamilyFormTest::keysOfTheForm()
{
    WindowFixture f;
    f.file.addPerson({.name = QStringLiteral("Mary Bell"), .sex = QStringLiteral("Female")});
    f.file.addNamed(QStringLiteral("Marc Roy"));
    f.file.addNamed(QStringLiteral("Ann Lee"));
    AddFamilyMenu(f.w());
    f.openFamily();

    OnNextModal<frmFamily> formWatch(
        [](frmFamily& form) {
            // A woman goes in the mother's place, the focus in the father's.
            QCOMPARE(form.partners[1].name->text(), QStringLiteral("Mary Bell"));
            QCOMPARE(QApplication::focusWidget(), form.partners[0].name);
            // The names of the family that start as typed, letter case aside.
            QTest::keyClicks(form.partners[0].name, QStringLiteral("ma"));
            QCompleter* completer = form.partners[0].name->completer();
            QStringList offered;
            for (int r = 0; r < completer->completionModel()->rowCount(); ++r)
                offered << completer->completionModel()->index(r, 0).data().toString();
            QCOMPARE(offered, (QStringList{QStringLiteral("Marc Roy"), QStringLiteral("Mary Bell")}));
            QTRY_VERIFY_WITH_TIMEOUT(completer->popup()->isVisible(), GenerousWait);
            QTest::keyClick(completer->popup(), Qt::Key_Escape);
            // Tab goes down the form: name, sex, birth date and place, death date and place, then the
            // next row.
            const FamilyFormRow& father = form.partners[0];
            const std::vector<QWidget*> order{father.sex,       father.bornDate,      father.bornPlace,
                                              father.deadDate,  father.deadPlace,     form.partners[1].name};
            for (QWidget* next : order) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), next);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    menuItem(f.w(), "mnuAddFamily")->trigger();
    QVERIFY(formWatch.seen);
    QCOMPARE(f.file.count(), 3);
    QCOMPARE(f.file.field(1, SpouseSlots.base), FieldValue());
}

QTEST_MAIN(FamilyFormTest)
#include "familyform_test.moc"
