/*
 * Checks the help and about windows together with the guide text and the picture they show. Qt
 * Test runs the private slots in the order they are declared; a slot ending in _data fills a
 * table, and the slot of the same name without that ending runs once for each row. Most window
 * tests build the dialog themselves and look at its controls, while the closing test goes through
 * ShowHelp and ShowAbout, which block until the window is gone.
 */
#include "emblem.h"
#include "frmabout.h"
#include "frmhelp.h"
#include "guide.h"
#include "info.h"
#include "twips.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace
{

enum class Window { Help, About };

// The window gets no parent, so the returned pointer is its only owner and deletes it when the
// test ends.
std::unique_ptr<InfoDialog> make(Window window)
{
    if (window == Window::Help) return std::make_unique<frmHelp>(nullptr);
    return std::make_unique<frmAbout>(nullptr);
}

// A twip is 1/1440 of an inch, so the pixels depend on the resolution, which is why a widget is
// passed along.
QPoint twipsPoint(int left, int top, const QWidget* widget)
{
    return {twipsToPixels(left, widget), twipsToPixels(top, widget)};
}

} // namespace

// The macro specializes a Qt template, so it has to stand outside the unnamed namespace and before
// the first column of type Window.
Q_DECLARE_METATYPE(Window)

class InfoTest : public QObject
{
    Q_OBJECT
private slots:
    void guideShape();
    void emblem();
    void windows_data();
    void windows();
    void helpControls();
    void aboutControls();
    void noDefaultNoCancel_data();
    void noDefaultNoCancel();
    void closing_data();
    void closing();
};

void InfoTest::guideShape()
{
    const QString& guide = UserGuide();
    // Any length from 4150 to 4450 characters passes, which leaves room for small changes of
    // wording.
    QVERIFY2(qAbs(guide.size() - 4300) <= 150, qPrintable(QString::number(guide.size())));
    QVERIFY(guide.endsWith(QStringLiteral("\r\n")));

    // The text ends with a line break, so the split leaves an empty string after it; that one is
    // dropped before the lines are counted.
    QStringList lines = guide.split(QStringLiteral("\r\n"));
    lines.removeLast();
    QCOMPARE(lines.size(), 78);
    for (const QString& line : lines) {
        // The range is printable ASCII. A tab fails it, and so does a lone CR or LF, since the
        // split takes away only the pair.
        QVERIFY2(line.size() <= 89, qPrintable(line));
        for (QChar c : line)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(line));
    }

    // The opening paragraph, then each heading on a line of its own between empty lines.
    const QStringList headings = {
        "To Open The Family Database File",
        "To Add/View An Individual Record",
        "To Add The Name Of A Family Member Of The Individual",
        "To Edit The Name Of A Family Member Of The Individual",
        "To Delete The Name Of A Family Member Of The Individual",
        "To Delete An Individual Record",
        "To Build A New Family Database",
        "Limitations Of The Program",
        "New Features That May Be Included In The Future Version",
    };
    QVERIFY(!lines.first().isEmpty());
    qsizetype previous = 0;
    for (const QString& heading : headings) {
        const qsizetype at = lines.indexOf(heading);
        QVERIFY2(at > previous, qPrintable(heading));
        QVERIFY(lines.at(at - 1).isEmpty() && lines.at(at + 1).isEmpty());
        previous = at;
    }
    // One line past the last heading is empty, so the list starts two past it. It runs to the end
    // of the guide: the three planned features must be the last lines.
    const QStringList planned = lines.mid(previous + 2);
    QCOMPARE(planned.size(), 3);
    for (const QString& line : planned)
        QVERIFY(line.startsWith(QStringLiteral("- ")));
}

void InfoTest::emblem()
{
    const QImage image = EmblemImage();
    QCOMPARE(image.size(), QSize(78, 76));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), 256);
    QCOMPARE(Emblem().size(), QSize(78, 76));

    // Grey ground, the blue adult's and the red adult's bodies, the yellow figure in front.
    QCOMPARE(image.pixelColor(1, 1), QColor(192, 192, 192));
    // pixelColor looks the pixel's index up in the colour table, so these are real colours. Bounds
    // leave the exact shades free, while the grey ground has to match exactly.
    const QColor left = image.pixelColor(22, 38), right = image.pixelColor(56, 45);
    const QColor front = image.pixelColor(41, 55);
    QVERIFY(left.blue() > 150 && left.red() < 60 && left.green() < 60);
    QVERIFY(right.red() > 150 && right.green() < 60 && right.blue() < 60);
    QVERIFY(front.red() > 200 && front.green() > 150 && front.blue() < 60);
}

void InfoTest::windows_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("caption");
    // The client sizes and screen places each window is required to have, in twips.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("place");
    // At 96 dots to the inch 15 twips make a pixel, so the help window is 441 by 302 pixels at
    // (95, 98).
    QTest::newRow("help") << Window::Help << "User's Guide" << QSize(6615, 4530) << QPoint(1425, 1470);
    QTest::newRow("about") << Window::About << "About Quendry" << QSize(5355, 2415) << QPoint(2070, 1020);
}

void InfoTest::windows()
{
    QFETCH(Window, window);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QPoint, place);
    const auto dialog = make(window);
    dialog->show();
    QCOMPARE(dialog->windowTitle(), caption);
    const QSize size(twipsToPixels(client.width(), dialog.get()),
                     twipsToPixels(client.height(), dialog.get()));
    // A minimum and a maximum equal to the size keep the user from resizing the window.
    QCOMPARE(dialog->size(), size);
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    // geometry() leaves out the window's frame, so the place is that of the client area and does
    // not shift with the width of the border.
    QCOMPARE(dialog->geometry().topLeft(), twipsPoint(place.x(), place.y(), dialog.get()));

    const Qt::WindowFlags flags = dialog->windowFlags();
    // Window types share bits with one another, so the type is masked out and compared whole
    // instead of being tested as a flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // No label cuts its caption, whichever sans font the machine provides.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->objectName()));
    }
}

void InfoTest::helpControls()
{
    frmHelp help(nullptr);
    help.show();
    QCOMPARE(help.Label1->objectName(), QStringLiteral("Label1"));
    QCOMPARE(help.Label1->text(), QStringLiteral("GUIDE FOR Quendry'S USERS"));
    // Twelve points pass and ten do not.
    QVERIFY(help.Label1->font().pointSizeF() <= 12 && help.Label1->font().pointSizeF() > 10);
    QVERIFY(help.Label1->font().bold());
    QCOMPARE(help.cOK->objectName(), QStringLiteral("cOK"));
    QCOMPARE(help.cOK->text(), QStringLiteral("&OK"));
    QCOMPARE(help.Text1->objectName(), QStringLiteral("Text1"));

    // The guide, every word in order, its headings and its list lines on lines of their own; locked but
    // scrollable and selectable; the focus starts in it and Tab goes on to OK.
    const QString shown = help.Text1->toPlainText();
    // simplified() turns each run of white space into one blank, so lines may be wrapped
    // differently, but a lost, added or moved word still fails.
    QCOMPARE(shown.simplified(), UserGuide().simplified());
    const QStringList shownLines = shown.split(QLatin1Char('\n'));
    for (const QString& line : UserGuide().split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("To ")) || line.startsWith(QStringLiteral("- ")))
            QVERIFY2(shownLines.contains(line), qPrintable(line));
    QCOMPARE(help.Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(help.focusWidget(), help.Text1);
    // In an editable box the X would be typed and Delete would take a character away; the text
    // must stay as it was.
    QTest::keyClick(help.Text1, Qt::Key_X);
    QTest::keyClick(help.Text1, Qt::Key_Delete);
    QCOMPARE(help.Text1->toPlainText(), shown);
    // Ctrl+Shift+End selects from the cursor to the end, which shows that the locked text can
    // still be selected by keyboard.
    QTest::keyClick(help.Text1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(help.Text1->textCursor().hasSelection());
    // Tab has to move the focus on here, where an editable text box would by default take it as a
    // character.
    QTest::keyClick(help.Text1, Qt::Key_Tab);
    QCOMPARE(help.focusWidget(), help.cOK);
}

void InfoTest::aboutControls()
{
    frmAbout about(nullptr);
    about.show();
    // Captions are compared untrimmed, so the blank at the end of "Version 1.0 " counts.
    const struct {
        QLabel* label;
        const char* name;
        QString text;
    } labels[] = {
        {about.Label1, "Label1", "Quendry"},
        {about.Label3, "Label3", "For Windows"},
        {about.Label2, "Label2", "Version 1.0 "},
    };
    for (const auto& expected : labels) {
        QCOMPARE(expected.label->objectName(), QString::fromLatin1(expected.name));
        QCOMPARE(expected.label->text(), expected.text);
    }
    QVERIFY(about.Label1->font().pointSizeF() <= 18 && about.Label1->font().pointSizeF() > 15);
    QVERIFY(about.Label1->font().bold());
    QCOMPARE(about.Image1->objectName(), QStringLiteral("Image1"));
    // QPixmap has no comparison of its own, so both pictures are compared as images.
    QCOMPARE(about.Image1->pixmap().toImage(), Emblem().toImage());

    // OK, below the picture, with its right edge in line with Label3's, is all that takes the focus.
    QCOMPARE(about.cOK->objectName(), QStringLiteral("cOK"));
    QCOMPARE(about.cOK->text(), QStringLiteral("&OK"));
    // bottom() is the picture's last row, so a greater y means that the button does not overlap
    // it.
    QVERIFY(about.cOK->y() > about.Image1->geometry().bottom());
    QCOMPARE(about.cOK->geometry().right(), about.Label3->geometry().right());
    QCOMPARE(about.focusWidget(), about.cOK);
    // The check works both ways: OK must accept the focus, and every other child, however deeply
    // nested, must refuse it.
    for (const QWidget* child : about.findChildren<QWidget*>())
        QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == about.cOK);
}

void InfoTest::noDefaultNoCancel_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("onOk");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const struct {
        const char* name;
        Window window;
        bool onOk;
    } places[] = {{"help text", Window::Help, false},
                  {"help OK", Window::Help, true},
                  {"about OK", Window::About, true}};
    for (const auto& place : places) {
        QTest::addRow("%s, Return", place.name)
            << place.window << place.onOk << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // Enter on the numeric keypad arrives with the keypad modifier, which the main Return key
        // does not have.
        QTest::addRow("%s, Enter", place.name)
            << place.window << place.onOk << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::addRow("%s, Esc", place.name)
            << place.window << place.onOk << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
    }
}

// A plain QDialog closes on Esc and presses its default button on Return or Enter. These windows
// must stay open on all three keys, wherever the focus is.
void InfoTest::noDefaultNoCancel()
{
    QFETCH(Window, window);
    QFETCH(bool, onOk);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    const auto dialog = make(window);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cOK"));
    // open() returns at once, where exec() would block before the key could be sent.
    dialog->open();
    // Without this the focus stays where the window itself puts it, which for the help window is
    // the text.
    if (onOk) ok->setFocus();
    // An auto-default button becomes the default one when it gets the focus, so this is asked
    // after the focus has moved and again after the key.
    QVERIFY(!ok->isDefault());
    // A key the focused widget ignores is passed up to the dialog, where the usual closing would
    // happen.
    QTest::keyClick(dialog->focusWidget(), Qt::Key(key), modifiers);
    QVERIFY(dialog->isVisible());
    QVERIFY(!ok->isDefault());
}

void InfoTest::closing_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("help, OK") << Window::Help << false;
    QTest::newRow("help, close box") << Window::Help << true;
    QTest::newRow("about, OK") << Window::About << false;
    QTest::newRow("about, close box") << Window::About << true;
}

// The public entry points show the window modally and return once it is closed, by OK or by the close
// box alike; the window does not outlive the call.
void InfoTest::closing()
{
    QFETCH(Window, window);
    QFETCH(bool, byCloseBox);
    QWidget owner;
    QString shown;
    bool modal = false;
    // Neither Accepted (1) nor Rejected (0), so a window that never reports its end is told apart
    // from both.
    int result = -1;
    // The timer has to be set before the call below, which blocks: it fires once the window's own
    // event loop runs, and closes the window from inside.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no modal dialog the name stays empty, and the first check after the call fails.
        if (!dialog) return;
        shown = dialog->objectName();
        modal = dialog->isModal();
        // Connected before the window is closed, since the signal comes during the closing.
        connect(dialog, &QDialog::finished, [&](int code) { result = code; });
        if (byCloseBox)
            dialog->close();
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cOK")), Qt::LeftButton);
    });
    if (window == Window::Help)
        ShowHelp(&owner);
    else
        ShowAbout(&owner);
    QCOMPARE(shown, window == Window::Help ? QStringLiteral("frmHelp") : QStringLiteral("frmAbout"));
    QVERIFY(modal);
    // The close box must give Accepted as well, although closing a plain QDialog gives Rejected.
    QCOMPARE(result, int(QDialog::Accepted));
    // The owner is still alive here, so a dialog that was only hidden would be found among its
    // children.
    QVERIFY(owner.findChildren<QDialog*>().isEmpty());
}

// The macro supplies main() with the application object that widgets and pixmaps need. The moc
// output is included because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(InfoTest)
#include "info_test.moc"
