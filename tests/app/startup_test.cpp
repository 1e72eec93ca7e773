// The real program started from the command line: usage without a display, and, under a real X server
// with a window manager, a family file given as argument opened once the About window is closed.
#include "family.h"
#include "familyfile.h"
#include "waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <fcntl.h>
#include <functional>

namespace
{

const QString Program = QStringLiteral(QUENDRY_PROGRAM);

// The output of a short command such as xdotool, trimmed; empty when it failed.
QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(GenerousWait) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool waitFor(const std::function<bool()>& condition, int ms = GenerousWait)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(100);
    }
    return true;
}

// The window that has the focus once it bears this title: the one a user would be typing into.
QString activeWindow(const QString& title)
{
    QString found;
    waitFor([&] {
        found = output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        return !found.isEmpty() &&
               output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), found}) == title;
    });
    return found;
}

// Types keys into the window that has the focus, as a user at the keyboard does.
void keys(const QStringList& keyNames)
{
    output(QStringLiteral("xdotool"),
           QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keyNames);
}

// The program started on a family file, killed when the test ends.
class Running
{
public:
    explicit Running(const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                     const QString& program = Program)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(program, args);
    }
    ~Running()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    // Closes the About window with its focused OK button.
    bool closeAbout()
    {
        if (activeWindow(QStringLiteral("About Quendry")).isEmpty()) return false;
        keys({QStringLiteral("space")});
        return true;
    }
    // The files the process holds open.
    QStringList openFiles() const
    {
        QStringList files;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            files << QFile::symLinkTarget(fds.filePath(fd));
        return files;
    }
    // Whether the process holds the file open, and only for reading.
    bool readsOnly(const QString& file) const
    {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
        bool held = false;
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) != file) continue;
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid()).arg(fd));
            if (!info.open(QIODevice::ReadOnly)) return false;
            const QString flags = QString::fromLatin1(info.readAll())
                                      .section(QStringLiteral("flags:"), 1)
                                      .section(QLatin1Char('\n'), 0, 0);
            bool ok = false;
            if ((flags.trimmed().toInt(&ok, 8) & O_ACCMODE) != O_RDONLY || !ok) return false;
            held = true;
        }
        return held;
    }

private:
    QProcess m_process;
};

// The name box's whole text, read through the X primary selection a triple-click fills. The box is
// found from the window's own size: the layout's client area of 8895 x 5475 twips under the menu bar,
// the box at 1200, 360 and 2415 x 360.
QString shownName(const QString& window)
{
    const QString geometry = output(QStringLiteral("xdotool"),
                                    {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QMap<QString, int> g;
    for (const QString& line : geometry.split(QLatin1Char('\n')))
        g[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1).toInt();
    const double pixelsPerTwip = g[QStringLiteral("WIDTH")] / 8895.0;
    const int menuBar = g[QStringLiteral("HEIGHT")] - qRound(5475 * pixelsPerTwip);
    const int x = qRound((1200 + 2415 / 2) * pixelsPerTwip);
    const int y = menuBar + qRound((360 + 360 / 2) * pixelsPerTwip);
    output(QStringLiteral("xdotool"),
           {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
            QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
            QStringLiteral("3"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    return output(QStringLiteral("xclip"),
                  {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void usageWithoutADisplay_data();
    void usageWithoutADisplay();
    void givenFileShowsItsFirstRecord();
    void readOnlyEmptyFileOpensTheCopySaved();
    void installedFilesStayAsInstalled_data();
    void installedFilesStayAsInstalled();
};

void StartupTest::usageWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage:\n  quendry [FAMILY.mdb]"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "quendry 1.0\n"
                               << "";
    QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << ""
                                    << "quendry: unknown option --colour\nUsage:";
    QTest::newRow("two files") << QStringList{"a.mdb", "b.mdb"} << 2 << ""
                               << "quendry: one family file at most\n";
}

void StartupTest::usageWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Had it needed a display, Qt would have stopped the program for want of one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(Program, args);
    QVERIFY2(p.waitForFinished(GenerousWait), "quendry did not end");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
}

void StartupTest::givenFileShowsItsFirstRecord()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs a real X server: run under scripts/with-x11");
    FamilyFile file;
    file.addNamed(QStringLiteral("Ann Smith"));
    file.addNamed(QStringLiteral("Bob Smith"));
    Running quendry({file.path()});
    QVERIFY(quendry.closeAbout());
    const QString main = activeWindow(QStringLiteral("Quendry"));
    QVERIFY(!main.isEmpty());
    QString name;
    QVERIFY2(waitFor([&] { return (name = shownName(main)) == QLatin1String("Ann Smith"); }),
             qPrintable(name));
}

void StartupTest::readOnlyEmptyFileOpensTheCopySaved()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs a real X server: run under scripts/with-x11");
    FamilyFile file(QStringLiteral("Quendata.mdb"));
    const ReadOnlyFile readOnly(file.path());
    if (!readOnly.made) QSKIP("this file system cannot make a file read-only for root");
    const QString home = file.folder() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    const QString copy = home + QStringLiteral("/Documents/Quendata.mdb");
    {
        Running quendry({file.path()}, env);
        QVERIFY(quendry.closeAbout());
        // The save dialog starts in the documents folder with the file's name: Enter accepts it.
        QVERIFY(!activeWindow(QStringLiteral("Save a writable copy of the family file")).isEmpty());
        keys({QStringLiteral("Return")});
        QVERIFY2(waitFor([&] { return quendry.openFiles().contains(copy); }),
                 qPrintable(quendry.openFiles().join(QLatin1Char(' '))));
        QVERIFY(!quendry.openFiles().contains(file.path()));
    }
    QVERIFY(OpenDB(copy));
    QVERIFY(!FamilyDb->ReadOnly());
    QCOMPARE(IndividualSet->FieldCount(), 58);
    CreateIndividual(QStringLiteral("Ann Smith"));
    QCOMPARE(IndividualSet->RecordCount(), 1);
    CloseDB();
}

void StartupTest::installedFilesStayAsInstalled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copied"); // the copy accepted with Enter, or the dialog closed with Esc
    QTest::newRow("empty family, copied") << "Quendata.mdb" << true;
    QTest::newRow("empty family, browsed") << "Quendata.mdb" << false;
    QTest::newRow("sample family, copied") << "Sample family.mdb" << true;
    QTest::newRow("sample family, browsed") << "Sample family.mdb" << false;
}

// The package as installed, opened as the menu entry's actions open its family files, by whoever runs
// the tests (root, in CI): each file is offered as a copy under a fresh name beside a family of that
// name, and browsed, it is held for reading only and stays as installed.
void StartupTest::installedFilesStayAsInstalled()
{
    QFETCH(QString, name);
    QFETCH(bool, copied);
    const QString prefix = qEnvironmentVariable("QUENDRY_INSTALLED_PREFIX");
    if (prefix.isEmpty()) QSKIP("checks an installed package; scripts/test-package runs it");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs a real X server: run under scripts/with-x11");
    const QString installed = prefix + QStringLiteral("/share/quendry/") + name;
    QFile file(installed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    FamilyFile ours(name);
    ours.addNamed(QStringLiteral("Ann Smith"));
    const QString home = ours.folder() + QStringLiteral("/home");
    const QString documents = home + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QFile::copy(ours.path(), documents + QLatin1Char('/') + name));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    const QString copy =
        documents + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(" 2.mdb");
    {
        Running quendry({installed}, env, prefix + QStringLiteral("/bin/quendry"));
        QVERIFY(quendry.closeAbout());
        QVERIFY(!activeWindow(QStringLiteral("Save a writable copy of the family file")).isEmpty());
        keys({copied ? QStringLiteral("Return") : QStringLiteral("Escape")});
        if (copied) {
            QVERIFY2(waitFor([&] { return quendry.openFiles().contains(copy); }),
                     qPrintable(quendry.openFiles().join(QLatin1Char(' '))));
        } else {
            QVERIFY2(waitFor([&] { return quendry.readsOnly(installed); }),
                     qPrintable(quendry.openFiles().join(QLatin1Char(' '))));
        }
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(OpenDB(documents + QLatin1Char('/') + name));
    QCOMPARE(IndividualSet->Value(QStringLiteral("Name")), FieldValue(QStringLiteral("Ann Smith")));
    CloseDB();
    QCOMPARE(QFile::exists(copy), copied);
}

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
