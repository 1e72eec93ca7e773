// GEDCOM import and export through the Family menu on a real X server: the files and reports the
// command gives, the first individual shown, the import undone as one step, and cancel, a file that
// is no GEDCOM and a full disk each leaving no family file half written; a GEDZIP file and its media
// there and back.
#include "backup.h"
#include "entryfixture.h"
#include "family.h"
#include "familymenu.h"
#include "exportdialog.h"
#include "gedzip.h"
#include "reportwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QCloseEvent>

#include <csignal>
#include <sys/resource.h>

// Drives the Family menu's import and export from outside, as a user would, and takes the
// command-line program as the reference for what they should give. A test builds a Fixture, opens
// the family file, sets the answers for the file dialogs and message boxes, and only then triggers
// the menu item, because the dialogs run inside trigger(). Helpers that must act during that call,
// to cancel, choose or limit file sizes, are objects that live around it. Success is awaited by
// polling for the report window; failure is checked as soon as trigger() returns. FamilyDb and
// IndividualSet are globals that show which file the window has open.
Q_DECLARE_METATYPE(GedcomVersion)
Q_DECLARE_METATYPE(LivingPrivacy)

namespace
{

// The macro must expand to a quoted string literal, since QStringLiteral takes nothing else.
const QString Sample = QStringLiteral(QUENDRY_SAMPLE_GEDCOM);

// The main window with its Family menu.
struct Fixture : WindowFixture {
    Fixture() { AddFamilyMenu(w()); }
};

QAction* item(WindowFixture& f, const char* name)
{
    return menuItem(f.w(), name);
}

// Runs the command and returns its standard output. A failed start, a timeout or a non-zero exit
// gives a sentence with the error output instead, so a caller's comparison fails with the reason
// in its message.
QString run(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(QUENDRY_GEDCOM_COMMAND), args);
    if (!process.waitForFinished(GenerousWait) || process.exitCode() != 0)
        return QStringLiteral("quendry-gedcom failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds the report by type among the top-level windows. Hidden ones are passed over, so a report
// that was closed but not yet deleted does not count. The null result serves both as the condition
// to poll and as the sign that no report came.
frmGedcomReport* reportWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* report = qobject_cast<frmGedcomReport*>(w); report && report->isVisible()) return report;
    }
    return nullptr;
}

// A GEDCOM file of that many people, large enough for the work to be cancelled while it runs.
QString writeLargeGedcom(const QString& folder, int people)
{
    const QString path = folder + QStringLiteral("/large.ged");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n");
    // Both the record's id and the name take the number: i = 0 gives @I0@ and "Person 0 /Test/",
    // the first individual the window is later expected to show.
    for (int i = 0; i < people; ++i)
        file.write(QStringLiteral("0 @I%1@ INDI\n1 NAME Person %1 /Test/\n1 BIRT\n2 DATE 3 MAR 1901\n2 PLAC Leeds\n")
                       .arg(i)
                       .toUtf8());
    file.write("0 TRLR\n");
    return path;
}

// Clicks the progress dialog's Cancel as soon as it shows.
struct CancelOnProgress {
    // The timer fires in whatever event loop runs while trigger() is at work. The lambda holds
    // this, so the object has to stay where it was built; the tests emplace it in an optional for
    // that.
    CancelOnProgress()
    {
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            // Any other modal dialog, such as the export's choices, casts to null and is left
            // alone until the progress dialog takes its place.
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress || !progress->isVisible()) return;
            // Stopped before the click, so that events handled during the click cannot bring a
            // second one.
            poll.stop();
            const auto buttons = progress->findChildren<QPushButton*>();
            // A failure here leaves only the lambda, with ran still false.
            QCOMPARE(buttons.size(), 1);
            clickOn(buttons.front());
            ran = true;
        });
        poll.start();
    }
    QTimer poll;
    bool ran = false;
};

// Answers the export's questions: the version and how the living are written.
struct ExportChoices {
    // Must be built before the menu item is triggered, since the dialog blocks trigger() until it
    // is answered. Entries are found by their enum value, not by their text or position.
    ExportChoices(GedcomVersion version, LivingPrivacy living)
        : modal([version, living](QDialog* dialog) {
              auto* d = as<frmExportGedcom>(dialog);
              QVERIFY(d);
              QVERIFY(d->labRule->text().contains(QStringLiteral("110 years")));
              d->cboVersion->setCurrentIndex(d->cboVersion->findData(static_cast<int>(version)));
              d->cboLiving->setCurrentIndex(d->cboLiving->findData(static_cast<int>(living)));
              clickOn(d->cOK);
          })
    {
    }
    OnNextModal modal;
};

// Writes past a size fail, as on a full disk, while the object lives.
struct FileSizeLimit {
    // Lowers the process-wide limit on file size. By default a write past it raises SIGXFSZ, which
    // ends the process; with the signal ignored the write fails with EFBIG and the program's own
    // error handling runs. The limit holds for each file separately, not for their sum.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered. With the hard limit kept, the destructor may raise the
        // soft one again without privileges.
        const rlimit limit{bytes, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }
    rlimit before{};
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// get its rows. Each test builds its own Fixture.
class GedcomWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void importIntoTheOpenEmptyFileIsOneStep();
    void importIntoANewFile();
    void aBackupThatCannotBeWrittenIsAskedAbout();
    void failedImportLeavesNothing_data();
    void failedImportLeavesNothing();
    void theWindowStaysWhileTheWorkRuns();
    void exportGivesTheCommandsFileAndReport_data();
    void exportGivesTheCommandsFileAndReport();
    void failedExportLeavesNoFile_data();
    void failedExportLeavesNoFile();
    void gedzipComesBackWithItsMedia();
};

void GedcomWindowTest::importIntoTheOpenEmptyFileIsOneStep()
{
    Fixture f;
    f.openFamily();
    // Drops whatever opening the file showed, so the later check for no messages speaks of the
    // import alone.
    f.messages.shown.clear();
    f.openFile.answer = Sample;
    item(f, "mnuImportGedcom")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(reportWindow(), GenerousWait);
    frmGedcomReport* window = reportWindow();
    const QString report = window->tReport->toPlainText();
    // The report is searched, the next find going on past the last from the top again, and saved.
    QTest::keyClicks(window->tFind, QStringLiteral("individuals"));
    // If the word stands in fewer than three places, a later round can only select it again by
    // starting from the top.
    for (int round = 0; round < 3; ++round) {
        QTest::keyClick(window->tFind, Qt::Key_Return);
        QCOMPARE(window->tReport->textCursor().selectedText(), QStringLiteral("individuals"));
    }
    const QString saved = f.file.folder() + QStringLiteral("/report.txt");
    f.saveFile.answer = saved;
    clickOn(window->cSaveText);
    QCOMPARE(QString::fromUtf8(contents(saved)), report);
    window->close();
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.value(0).text));
    QCOMPARE(f.w().tName->text(), f.file.field(1, 0).value_or(QString()));
    // The import makes exactly one backup of the open file before it writes.
    QCOMPARE(ListBackups(f.file.path()).size(), std::size_t(1));

    // The same family and report as the command gives into a copy of the empty file.
    FamilyFile other(QStringLiteral("other.mdb"));
    // The report names the file imported into, so the command's path is replaced by the window's
    // before the two texts are compared.
    QString expected = run({QStringLiteral("import"), Sample, other.path()});
    expected.replace(other.path(), f.file.path());
    QCOMPARE(report, expected);
    // The counts are compared first, so the loop's upper bound holds for both files. The loop
    // takes row ids to run from 1 to the count without gaps, both files having started empty.
    QCOMPARE(f.file.count(), other.count());
    for (long long rowid = 1; rowid <= other.count(); ++rowid)
        QCOMPARE(f.file.row(rowid), other.row(rowid));

    // One undo has to take back every row; a second step would leave some behind here.
    item(f, "mnuUndo")->trigger();
    QCOMPARE(f.file.count(), 0);
    QCOMPARE(f.w().tName->text(), QString());
}

void GedcomWindowTest::importIntoANewFile()
{
    Fixture f;
    // One individual is enough to make the open file not empty, and the import then asks for a new
    // file, answered by saveFile below.
    f.file.addNamed(QStringLiteral("Ann Lee"));
    f.openFamily();
    f.messages.shown.clear();
    const QString made = f.file.folder() + QStringLiteral("/imported.mdb");
    f.openFile.answer = Sample;
    f.saveFile.answer = made;
    item(f, "mnuImportGedcom")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(reportWindow(), GenerousWait);
    reportWindow()->close();
    // The old file keeps its single individual, while the window's database is now the new one.
    QCOMPARE(f.file.count(), 1);
    QCOMPARE(FamilyPath(*FamilyDb), made);
    QVERIFY(IndividualSet->RecordCount() > 0);
    QVERIFY(!f.w().tName->text().isEmpty());
    QVERIFY(!QFile::exists(made + QStringLiteral(".report.txt")));
}

// A folder that takes no new file takes no backup: the user is asked, and No imports nothing.
void GedcomWindowTest::aBackupThatCannotBeWrittenIsAskedAbout()
{
    Fixture f;
    f.openFamily();
    f.messages.shown.clear();
    const ReadOnlyFile folder(f.file.folder());
    if (!folder.made) QSKIP("the file system cannot make the folder read-only");
    f.openFile.answer = Sample;
    // The one answer, false, stands for No.
    f.messages.answers = {false};
    item(f, "mnuImportGedcom")->trigger();
    // No waiting is needed: the question is asked and answered inside trigger().
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
    QVERIFY2(f.messages.shown[0].text.contains(QStringLiteral("before the import")), qPrintable(f.messages.shown[0].text));
    QVERIFY(!reportWindow());
    QCOMPARE(f.file.count(), 0);
}

void GedcomWindowTest::failedImportLeavesNothing_data()
{
    QTest::addColumn<bool>("intoOpen");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says"); // in the message; none for a cancel
    // Crosses both targets with the three faults, giving six rows.
    for (const bool intoOpen : {true, false}) {
        const char* where = intoOpen ? "open file" : "new file";
        QTest::addRow("no GEDCOM, %s", where) << intoOpen << "no GEDCOM" << "nothing was imported";
        QTest::addRow("cancelled, %s", where) << intoOpen << "cancel" << "";
        QTest::addRow("full disk, %s", where) << intoOpen << "full disk" << "nothing was imported";
    }
}

void GedcomWindowTest::failedImportLeavesNothing()
{
    QFETCH(bool, intoOpen);
    QFETCH(QString, fault);
    QFETCH(QString, says);
    Fixture f;
    // Decides the target: with an individual in it the open file is not empty, so the import goes
    // to the new file instead.
    if (!intoOpen) f.file.addNamed(QStringLiteral("Ann Lee"));
    f.openFamily();
    f.messages.shown.clear();
    const QString made = f.file.folder() + QStringLiteral("/imported.mdb");
    f.saveFile.answer = made;
    if (fault == QLatin1String("no GEDCOM")) {
        f.openFile.answer = f.file.folder() + QStringLiteral("/letter.ged");
        QFile letter(*f.openFile.answer);
        QVERIFY(letter.open(QIODevice::WriteOnly));
        letter.write("Dear Ann,\nthe photographs are on their way.\n");
    } else {
        // The cancelled import gets 100000 people so that it still runs when the poll finds the
        // dialog. The full disk needs only more than the room left: 4000 people at up to 79 bytes
        // each are about 315 KB of GEDCOM.
        f.openFile.answer = writeLargeGedcom(f.file.folder(), fault == QLatin1String("cancel") ? 100000 : 4000);
    }
    // Read before the limit is set, as its size is part of the limit: a copy of the file fits with
    // 64 KB to spare.
    const QByteArray before = contents(f.file.path());
    {
        // The block ends before the results are checked, so the old size limit is back by then.
        std::optional<CancelOnProgress> cancel;
        std::optional<FileSizeLimit> full;
        if (fault == QLatin1String("cancel")) cancel.emplace();
        // Room for the backup, none for the family.
        if (fault == QLatin1String("full disk")) full.emplace(before.size() + 64 * 1024);
        item(f, "mnuImportGedcom")->trigger();
        if (cancel) QVERIFY(cancel->ran);
    }
    QVERIFY(!reportWindow());
    if (says.isEmpty()) {
        QCOMPARE(f.messages.shown.size(), 0);
    } else {
        QCOMPARE(f.messages.shown.size(), 1);
        QVERIFY2(f.messages.shown[0].text.contains(says, Qt::CaseInsensitive), qPrintable(f.messages.shown[0].text));
        // The message must name the file at fault. A letter that is no GEDCOM is named itself,
        // whatever the target; on a full disk it is the open family file or, when importing into a
        // new file, that one.
        QVERIFY2(f.messages.shown[0].text.contains(intoOpen || fault == QLatin1String("no GEDCOM")
                                                       ? (fault == QLatin1String("no GEDCOM") ? *f.openFile.answer
                                                                                               : f.file.path())
                                                       : made),
                 qPrintable(f.messages.shown[0].text));
    }
    QCOMPARE(f.file.count(), intoOpen ? 0 : 1);
    QVERIFY(!QFile::exists(made));
    QCOMPARE(FamilyPath(*FamilyDb), f.file.path());
    // Byte for byte only where the import was meant for another file. An open file that was
    // written to and rolled back is held only to its count of individuals.
    if (!intoOpen) QCOMPARE(contents(f.file.path()), before);
    // The window goes on with the file it had.
    QCOMPARE(f.w().tName->text(), intoOpen ? QString() : QStringLiteral("Ann Lee"));
}

// Until its dialog shows, the work holds the windows' input: the close box closes no family file while
// the import writes it on another thread.
void GedcomWindowTest::theWindowStaysWhileTheWorkRuns()
{
    Fixture f;
    f.openFamily();
    f.messages.shown.clear();
    f.openFile.answer = writeLargeGedcom(f.file.folder(), 4000);
    bool tried = false;
    // A zero timer fires at the first turn of an event loop, which comes only once trigger() has
    // begun its work. The event goes to the native window handle, the way a close from the window
    // system arrives, and not through the widget's close().
    QTimer::singleShot(0, &f.w(), [&] {
        tried = true;
        QCloseEvent close;
        QApplication::sendEvent(f.w().windowHandle(), &close);
    });
    item(f, "mnuImportGedcom")->trigger();
    // No event loop runs between trigger() and this line, so the close was tried while the import
    // was under way.
    QVERIFY(tried);
    QTRY_VERIFY_WITH_TIMEOUT(reportWindow(), GenerousWait);
    reportWindow()->close();
    QVERIFY(f.w().isVisible());
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.value(0).text));
    QCOMPARE(f.file.count(), 4000);
    QCOMPARE(f.w().tName->text(), QStringLiteral("Person 0 Test"));
}

void GedcomWindowTest::exportGivesTheCommandsFileAndReport_data()
{
    QTest::addColumn<GedcomVersion>("version");
    QTest::addColumn<LivingPrivacy>("living");
    QTest::newRow("5.5.1, the living included") << GedcomVersion::V551 << LivingPrivacy::Include;
    QTest::newRow("5.5.1, the living by surname") << GedcomVersion::V551 << LivingPrivacy::Surname;
    QTest::newRow("7.0, the living left out") << GedcomVersion::V70 << LivingPrivacy::Omit;
}

void GedcomWindowTest::exportGivesTheCommandsFileAndReport()
{
    QFETCH(GedcomVersion, version);
    QFETCH(LivingPrivacy, living);
    Fixture f;
    // The command fills the file before the window opens it, so this test does not depend on the
    // menu's import.
    QString imported = run({QStringLiteral("import"), Sample, f.file.path()});
    QVERIFY2(imported.startsWith(QStringLiteral("Imported")), qPrintable(imported));
    f.openFamily();
    const QString out = f.file.folder() + QStringLiteral("/window.ged");
    f.saveFile.answer = out;
    {
        const ExportChoices choices(version, living);
        item(f, "mnuExportGedcom")->trigger();
        QVERIFY(choices.modal.ran());
    }
    QTRY_VERIFY_WITH_TIMEOUT(reportWindow(), GenerousWait);
    const QString report = reportWindow()->tReport->toPlainText();
    reportWindow()->close();
    const QString commands = f.file.folder() + QStringLiteral("/command.ged");
    QString expected = run({QStringLiteral("export"), QStringLiteral("--gedcom"), GedcomVersionName(version),
                            QStringLiteral("--living"), LivingPrivacyName(living), f.file.path(), commands});
    // Only the output path may differ between the two reports.
    expected.replace(commands, out);
    QCOMPARE(report, expected);
    // Holds only as long as an export writes nothing that changes from one run to the next, such
    // as its own file name.
    QCOMPARE(contents(out), contents(commands));
}

void GedcomWindowTest::failedExportLeavesNoFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says");
    QTest::newRow("cancelled") << "cancel" << "";
    // EFBIG is the error of a write past the size limit, where a disk that is really full would
    // give ENOSPC. The message is expected to carry the system's own text for it.
    QTest::newRow("full disk") << "full disk" << QString::fromLocal8Bit(std::strerror(EFBIG));
    QTest::newRow("the family file itself") << "itself" << "would overwrite the family file";
}

void GedcomWindowTest::failedExportLeavesNoFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, says);
    Fixture f;
    // 2000 people make about 156 KB of GEDCOM, far beyond the 16 KB allowed below; 100000 keep the
    // export busy long enough to be cancelled.
    const QString large = writeLargeGedcom(f.file.folder(), fault == QLatin1String("cancel") ? 100000 : 2000);
    QVERIFY(run({QStringLiteral("import"), large, f.file.path()}).startsWith(QStringLiteral("Imported")));
    f.openFamily();
    f.messages.shown.clear();
    // In the last row the export is pointed at the open family file and has to refuse.
    const QString out = fault == QLatin1String("itself") ? f.file.path() : f.file.folder() + QStringLiteral("/out.ged");
    f.saveFile.answer = out;
    const QByteArray before = contents(f.file.path());
    {
        std::optional<CancelOnProgress> cancel;
        std::optional<FileSizeLimit> full;
        if (fault == QLatin1String("cancel")) cancel.emplace();
        if (fault == QLatin1String("full disk")) full.emplace(16 * 1024);
        const ExportChoices choices(GedcomVersion::V551, LivingPrivacy::Include);
        item(f, "mnuExportGedcom")->trigger();
        if (cancel) QVERIFY(cancel->ran);
    }
    QVERIFY(!reportWindow());
    QCOMPARE(f.messages.shown.size(), says.isEmpty() ? 0 : 1);
    if (!says.isEmpty()) QVERIFY2(f.messages.shown[0].text.contains(says), qPrintable(f.messages.shown[0].text));
    // In the "itself" row this path is the family file, which must still exist; the byte
    // comparison at the end covers it.
    if (fault != QLatin1String("itself")) QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(out + QStringLiteral(".report.txt")));
    QCOMPARE(contents(f.file.path()), before);
}

// A GEDZIP file imported puts its photo beside the family file; exported as GEDZIP, the photo is in the
// archive again under the name the family file's GEDCOM gives it.
void GedcomWindowTest::gedzipComesBackWithItsMedia()
{
    Fixture f;
    f.openFamily();
    f.messages.shown.clear();
    // The archive, made of a GEDCOM file and a folder beside it.
    QTemporaryDir source;
    QVERIFY(QDir(source.path()).mkpath(QStringLiteral("media/photos")));
    // The spaces are deliberate: the GEDCOM below has to write them as %20, while the file on disk
    // keeps them, so both directions of the conversion are tried.
    QFile photo(source.filePath(QStringLiteral("media/photos/ann at the well.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write("JPEG bytes") == 10);
    // Closing flushes the buffered bytes, without which the packing could read an empty photo.
    photo.close();
    QFile gedcom(source.filePath(QStringLiteral("in.ged")));
    QVERIFY(gedcom.open(QIODevice::WriteOnly));
    gedcom.write("0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @O1@ OBJE\n1 FILE media/photos/ann%20at%20the%20well.jpg\n"
                 "2 FORM image/jpeg\n0 @I1@ INDI\n1 NAME Ann /Berg/\n1 OBJE @O1@\n0 TRLR\n");
    gedcom.close();
    const QString archive = source.filePath(QStringLiteral("in.gdz"));
    PackGedzip(gedcom.fileName(), source.filePath(QStringLiteral("media")), archive);

    f.openFile.answer = archive;
    item(f, "mnuImportGedcom")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(reportWindow(), GenerousWait);
    QVERIFY2(reportWindow()->tReport->toPlainText().contains(MediaFolder(f.file.path())),
             qPrintable(reportWindow()->tReport->toPlainText()));
    reportWindow()->close();
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.value(0).text));
    QCOMPARE(f.w().tName->text(), QStringLiteral("Ann Berg"));
    const QString beside = MediaFolder(f.file.path()) + QStringLiteral("/photos/ann at the well.jpg");
    // Both have the same parent folder, so the family file and its media can be moved together.
    QCOMPARE(QFileInfo(MediaFolder(f.file.path())).dir(), QFileInfo(f.file.path()).dir());
    QCOMPARE(contents(beside), QByteArray("JPEG bytes"));

    // The choices answered below have no entry for an archive; the name given here ends in .gdz.
    const QString out = f.file.folder() + QStringLiteral("/out.gdz");
    f.saveFile.answer = out;
    {
        const ExportChoices choices(GedcomVersion::V70, LivingPrivacy::Include);
        item(f, "mnuExportGedcom")->trigger();
        QVERIFY(choices.modal.ran());
    }
    QTRY_VERIFY_WITH_TIMEOUT(reportWindow(), GenerousWait);
    reportWindow()->close();
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.value(0).text));
    // What the archive holds, unpacked into a folder of its own.
    QTemporaryDir unpacked;
    const QString folder = unpacked.filePath(QStringLiteral("back"));
    UnpackGedzip(out, folder, unpacked.filePath(QStringLiteral("back.ged")));
    QCOMPARE(QDir(folder + QStringLiteral("/photos")).entryList(QDir::Files), QStringList{QStringLiteral("ann at the well.jpg")});
    QCOMPARE(contents(folder + QStringLiteral("/photos/ann at the well.jpg")), QByteArray("JPEG bytes"));
    const QByteArray back = contents(unpacked.filePath(QStringLiteral("back.ged")));
    // The reference is relative to the unpacked GEDCOM file: media/photos/ went in, and
    // back/photos/ comes out because the media now lie in "back" beside back.ged. The spaces are
    // %20 again, and lines end in CRLF although the source had plain line feeds.
    QVERIFY2(back.contains("1 FILE back/photos/ann%20at%20the%20well.jpg\r\n"), back.constData());
    QVERIFY2(back.contains("2 VERS 7.0\r\n"), back.constData());
}

// Makes the QApplication the windows need and runs the slots. As the Q_OBJECT class is defined in
// a .cpp file, its moc output has to be included after it.
QTEST_MAIN(GedcomWindowTest)
#include "gedcom_test.moc"
