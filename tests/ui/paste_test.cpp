// Every text box of every window under a real X server, whatever the clipboard holds: nothing an X
// clipboard or a drop can offer crashes or hangs the program, the remark box takes plain text only, and
// a single-line box refuses whole a paste longer than it holds.
#include "activewindow.h"
#include "entryfixture.h"
#include "family.h"
#include "familymenu.h"
#include "textbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace
{

// What an X client other than ours leaves on both the clipboard and the primary selection.
enum class Offer { Nothing, EmptyText, Image, RichText, HugeText, TextOfAnExitedProgram };

const QString typed = QStringLiteral("a few words");
constexpr qsizetype HugeSize = 10 * 1024 * 1024;
// What a program that stays to be killed offers.
const QByteArray Pasted = "pasted";

struct Clipboards {
    QTemporaryDir dir;
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// Whether a client other than ours holds the selection, asked through a client of its own (Qt keeps
// what a selection offered until it hears of a new owner). While we own it, the question would wait on
// this very process, so it is not asked. With `text`, only an owner offering that text counts: the
// client that owned the selection before may hold it until the new one has taken it, which on a busy
// machine can take a while. Nullopt when there was no answer; `heard` says what was.
std::optional<bool> ownedByOther(QClipboard::Mode mode, const QString& selection, QString& heard,
                                 const QByteArray* text = nullptr)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection()) {
        heard = QStringLiteral("this process owns it");
        return std::nullopt;
    }
    QStringList args{QStringLiteral("-o"), QStringLiteral("-selection"), selection};
    if (!text) args << QStringLiteral("-t") << QStringLiteral("TARGETS");
    QProcess ask;
    ask.start(QStringLiteral("xclip"), args);
    if (!ask.waitForFinished(GenerousWait)) {
        ask.kill();
        ask.waitForFinished();
        heard = QStringLiteral("xclip -o gave no answer");
        return std::nullopt;
    }
    const QByteArray offered = ask.readAllStandardOutput();
    heard = QStringLiteral("xclip -o ended with %1, offering \"%2\", saying \"%3\"")
                .arg(ask.exitStatus() == QProcess::NormalExit ? QString::number(ask.exitCode()) : QStringLiteral("a crash"),
                     QString::fromUtf8(offered.left(80).simplified()),
                     QString::fromUtf8(ask.readAllStandardError().simplified()));
    const bool answered = ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
    return answered && (text ? offered == *text : !offered.isEmpty());
}

// Waits for the owner, letting this process hear of the change too unless told not to. The empty text
// once it is as expected; what the last question heard when the generous bound has passed.
QString waitForOwner(QClipboard::Mode mode, const QString& selection, bool expected, bool letHear = true,
                     const QByteArray* text = nullptr)
{
    QString heard;
    const auto answered = [&] {
        const std::optional<bool> owned = ownedByOther(mode, selection, heard, text);
        return owned && *owned == expected;
    };
    if (letHear) return QTest::qWaitFor(answered, GenerousWait) ? QString() : heard;
    // No events meanwhile, so that Qt does not hear that the owner went.
    QElapsedTimer waited;
    waited.start();
    while (!answered()) {
        if (waited.hasExpired(GenerousWait)) return heard;
        QThread::msleep(10);
    }
    return QString();
}

// xclip owns the selection until another client takes it; the exited program is one killed after
// taking it. Its text was seen on offer before it went, and Qt is not let hear that it went: the offer
// Qt holds then names text that no one can give.
void offer(Offer what, QClipboard::Mode mode, Clipboards& files)
{
    const QString selection =
        mode == QClipboard::Clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
    QStringList args{QStringLiteral("-selection"), selection};
    QString input;
    switch (what) {
    case Offer::Nothing:
    case Offer::TextOfAnExitedProgram:
        input = files.file(QStringLiteral("text"), Pasted);
        break;
    case Offer::EmptyText:
        input = files.file(QStringLiteral("empty"), {});
        break;
    case Offer::Image: {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        input = files.dir.filePath(QStringLiteral("image.png"));
        QVERIFY(image.save(input));
        args << QStringLiteral("-t") << QStringLiteral("image/png");
        break;
    }
    case Offer::RichText:
        input = files.file(QStringLiteral("rich.html"), "<b>bold</b> <i>words</i>");
        args << QStringLiteral("-t") << QStringLiteral("text/html");
        break;
    case Offer::HugeText:
        input = files.file(QStringLiteral("huge"),
                           QByteArray(79, 'y').append('\n').repeated(HugeSize / 80 + 1).left(HugeSize));
        break;
    }
    args << QStringLiteral("-i") << input;
    if (what == Offer::Nothing || what == Offer::TextOfAnExitedProgram) {
        QProcess owner;
        owner.start(QStringLiteral("xclip"), QStringList(args) << QStringLiteral("-quiet"));
        QVERIFY2(owner.waitForStarted(GenerousWait), "xclip did not start");
        const QString taken = waitForOwner(mode, selection, true, true, &Pasted);
        QVERIFY2(taken.isEmpty(), qPrintable("xclip never took the selection: " + taken));
        const bool exited = what == Offer::TextOfAnExitedProgram;
        if (exited) QVERIFY(QGuiApplication::clipboard()->mimeData(mode)->hasText());
        owner.kill();
        owner.waitForFinished();
        const QString left = waitForOwner(mode, selection, false, !exited);
        QVERIFY2(left.isEmpty(), qPrintable("the selection was still owned after xclip was killed: " + left));
        return;
    }
    QCOMPARE(QProcess::execute(QStringLiteral("xclip"), args), 0);
    const QString taken = waitForOwner(mode, selection, true);
    QVERIFY2(taken.isEmpty(), qPrintable("xclip never took the selection: " + taken));
}

// The clipboard last, so that nothing Qt hears while the selection is offered brings it news of the
// clipboard before Ctrl+V.
void offerBoth(Offer what, Clipboards& files)
{
    offer(what, QClipboard::Selection, files);
    offer(what, QClipboard::Clipboard, files);
}

// Every text box of the window: found, not listed, so that a box added later is swept too.
QList<QWidget*> textBoxesOf(QWidget* window)
{
    QList<QWidget*> boxes;
    for (QLineEdit* line : window->findChildren<QLineEdit*>())
        boxes << line;
    for (QPlainTextEdit* plain : window->findChildren<QPlainTextEdit*>())
        boxes << plain;
    for (QTextEdit* rich : window->findChildren<QTextEdit*>())
        boxes << rich;
    return boxes;
}

// Whether every way of pasting into the box goes through our checks: Qt's own crash comes only now
// and then, so a sweep alone could miss a box without them.
bool guarded(QWidget* box)
{
    return dynamic_cast<LineBox*>(box) || dynamic_cast<PlainTextBox*>(box);
}

// The widget that takes the mouse and drops: the viewport of a multi-line box.
QWidget* surface(QWidget* box)
{
    auto* plain = qobject_cast<QPlainTextEdit*>(box);
    return plain ? plain->viewport() : box;
}

QString textOf(QWidget* box)
{
    auto* plain = qobject_cast<QPlainTextEdit*>(box);
    return plain ? plain->toPlainText() : static_cast<QLineEdit*>(box)->text();
}

void setText(QWidget* box, const QString& text)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        plain->setPlainText(text);
        plain->moveCursor(QTextCursor::End);
    } else {
        static_cast<QLineEdit*>(box)->setText(text);
    }
}

bool readOnly(QWidget* box)
{
    auto* plain = qobject_cast<QPlainTextEdit*>(box);
    return plain ? plain->isReadOnly() : static_cast<QLineEdit*>(box)->isReadOnly();
}

void drop(QWidget* box, QMimeData* data)
{
    QWidget* target = surface(box);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

QMenu* openContextMenu(QWidget* box)
{
    QWidget* target = surface(box);
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QList<QAction*> itemsOf(QMenu* menu)
{
    QList<QAction*> items;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        if (item->menu())
            items << itemsOf(item->menu());
        else
            items << item;
    }
    return items;
}

// Each item of the box's context menu in turn, from a fresh menu each time.
void everyMenuItem(QWidget* box)
{
    QMenu* menu = openContextMenu(box);
    QVERIFY(menu);
    const qsizetype count = itemsOf(menu).size();
    menu->close();
    for (qsizetype i = 0; i < count; ++i) {
        menu = openContextMenu(box);
        QVERIFY(menu);
        const QList<QAction*> items = itemsOf(menu);
        QCOMPARE(items.size(), count);
        items[i]->trigger();
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
        QApplication::processEvents();
    }
}

// Every way of pasting, cutting and going back and forth, the clipboards as offered; the first paste
// checked, the rest only survived.
void sweep(QWidget* box, Offer what, Clipboards& files)
{
    QVERIFY2(guarded(box), qPrintable(box->objectName()));
    // A box shown only at times (the family check's changes) is swept too.
    box->show();
    const bool editable = !readOnly(box);
    const QString original = textOf(box);
    box->setFocus();
    if (editable) setText(box, typed);
    QTest::mouseClick(surface(box), Qt::MiddleButton, {}, surface(box)->rect().center());
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    if (editable) {
        const bool takes = what == Offer::HugeText && qobject_cast<QPlainTextEdit*>(box);
        const QString text = textOf(box);
        if (takes)
            QCOMPARE(text.size(), 2 * HugeSize + typed.size());
        else
            QCOMPARE(text, typed);
        setText(box, typed);
    }
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    everyMenuItem(box);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+A is the Add command's key in the main window.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->selectAll();
    else
        static_cast<QLineEdit*>(box)->selectAll();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    auto* text = new QMimeData;
    text->setText(QStringLiteral("dropped"));
    drop(box, text);
    auto* file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(files.dir.filePath(QStringLiteral("image.png")))});
    drop(box, file);
    delete text;
    delete file;
    // Left as found, so that leaving the box writes nothing new (a date box would refuse its text).
    if (editable) setText(box, original);
    // Cutting took the clipboards from xclip: offer them again for the next box.
    offerBoth(what, files);
}

} // namespace

Q_DECLARE_METATYPE(Offer)

class PasteTest : public QObject
{
    Q_OBJECT
private slots:
    void everyBoxOfEveryWindow_data();
    void everyBoxOfEveryWindow();
    void remarkTakesPlainTextOnly();
    void lineBoxRefusesWholeWhatItCannotHold_data();
    void lineBoxRefusesWholeWhatItCannotHold();
};

void PasteTest::everyBoxOfEveryWindow_data()
{
    QTest::addColumn<Offer>("offer");
    QTest::newRow("nothing") << Offer::Nothing;
    QTest::newRow("empty text") << Offer::EmptyText;
    QTest::newRow("image") << Offer::Image;
    QTest::newRow("rich text") << Offer::RichText;
    QTest::newRow("10 MB of text") << Offer::HugeText;
    QTest::newRow("text of an exited program") << Offer::TextOfAnExitedProgram;
}

void PasteTest::everyBoxOfEveryWindow()
{
    QFETCH(Offer, offer);
    Clipboards files;
    EntryFixture f;
    f.file.addRow({{0, QStringLiteral("John Smith")}});
    AddFamilyMenu(*f.window);
    f.open();
    f.w().activateWindow();
    QVERIFY2(WaitUntilActive(&f.w(), GenerousWait), "the main window never became active");
    offerBoth(offer, files);
    frmMain& w = f.w();
    for (QWidget* box : textBoxesOf(&w))
        sweep(box, offer, files);

    const auto sweepWindow = [&](const std::function<void()>& open) {
        OnNextModal script([&](QDialog* dialog) {
            QVERIFY2(WaitUntilActive(dialog, GenerousWait), "the dialog never became active");
            for (QWidget* box : textBoxesOf(dialog))
                sweep(box, offer, files);
            dialog->reject();
        });
        open();
        QVERIFY(script.ran());
    };
    for (QPushButton* opener : {w.cChild, w.cParents, w.cSpouse})
        sweepWindow([opener] { clickOn(opener); });
    for (QAction* opener : {w.mnuHelp1, w.mnuAbout, menuItem(w, "mnuFamilyTree"), menuItem(w, "mnuFamilyCheck"),
                              menuItem(w, "mnuRename")})
        sweepWindow([opener] { opener->trigger(); });
    QVERIFY(IsDBOpen());
}

void PasteTest::remarkTakesPlainTextOnly()
{
    EntryFixture f;
    f.file.addRow({{0, QStringLiteral("John Smith")}});
    f.open();
    QPlainTextEdit* note = f.w().tNote;
    note->setFocus();
    setText(note, typed);

    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>bold</b>"));
    drop(note, &rich);
    QCOMPARE(note->toPlainText(), typed);
    rich.setText(QStringLiteral(" plain"));
    drop(note, &rich);
    QVERIFY2(note->toPlainText().endsWith(QStringLiteral(" plain")), qPrintable(note->toPlainText()));

    // Ctrl+C is the New command's key in the main window.
    note->selectAll();
    note->copy();
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
}

void PasteTest::lineBoxRefusesWholeWhatItCannotHold_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("extra");
    for (const char* way : {"Ctrl+V", "Shift+Insert", "menu", "middle button", "drop"}) {
        QTest::addRow("%s, filling the box", way) << QString::fromLatin1(way) << 0;
        QTest::addRow("%s, one too many", way) << QString::fromLatin1(way) << 1;
    }
}

void PasteTest::lineBoxRefusesWholeWhatItCannotHold()
{
    QFETCH(QString, way);
    QFETCH(int, extra);
    LineBox box;
    box.show();
    QVERIFY2(WaitUntilActive(&box, GenerousWait), "the box never became active");
    box.setText(typed);
    const QString pasted(box.maxLength() - typed.size() + extra, QLatin1Char('z'));
    const QClipboard::Mode mode =
        way == QLatin1String("middle button") ? QClipboard::Selection : QClipboard::Clipboard;
    QGuiApplication::clipboard()->setText(pasted, mode);
    if (way == QLatin1String("Ctrl+V")) {
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("Shift+Insert")) {
        QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == QLatin1String("menu")) {
        QMenu* menu = openContextMenu(&box);
        QVERIFY(menu);
        const QList<QAction*> items = menu->actions();
        const auto paste = std::find_if(items.begin(), items.end(), [](const QAction* item) {
            return item->text().startsWith(QLineEdit::tr("&Paste"));
        });
        QVERIFY(paste != items.end());
        (*paste)->trigger();
        menu->close();
    } else if (way == QLatin1String("middle button")) {
        QTest::mouseClick(&box, Qt::MiddleButton, {}, box.rect().center());
    } else {
        QMimeData data;
        data.setText(pasted);
        drop(&box, &data);
    }
    if (extra)
        QCOMPARE(box.text(), typed);
    else
        QCOMPARE(box.text().size(), box.maxLength());
}

QTEST_MAIN(PasteTest)
#include "paste_test.moc"
