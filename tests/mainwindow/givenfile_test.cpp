// A read-only family file without individuals, named on the command line, offered as a writable copy.
#include "windowfixture.h"

#include "errors.h"
#include "family.h"
#include "familyfile.h"
#include "familyholder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace
{

const QString EmptyMessage = QStringLiteral(
    "The database contains no individual records. You can now start to build a new family database by "
    "entering a individual record of any family member.");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of the family file in the data folder beside the program's folder, where an installation
// keeps its family files, removed again afterwards; none when no file is given.
struct InstalledCopy {
    explicit InstalledCopy(const QString& from)
    {
        if (from.isEmpty()) return;
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quendry");
        QDir().mkpath(folder);
        path = QStringLiteral("%1/Sample family %2.mdb").arg(folder).arg(QCoreApplication::applicationPid());
        QFile::remove(path);
        QFile::copy(from, path);
        QFile::setPermissions(path,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    ~InstalledCopy()
    {
        if (!path.isEmpty()) QFile::remove(path);
    }
    QString path;
};

} // namespace

class GivenFileTest : public QObject
{
    Q_OBJECT
private slots:
    void readOnlyFile_data();
    void readOnlyFile();
    void copyNeverReplacesAFamily_data();
    void copyNeverReplacesAFamily();
};

void GivenFileTest::readOnlyFile_data()
{
    QTest::addColumn<QString>("how");      // made read-only: "protected" (for root immutable too), by its
                                           // "mode" alone (0444, which root writes through), or lying in
                                           // the "installed" data folder, writable by its mode
    QTest::addColumn<bool>("given");       // named on the command line, or chosen with Database > Open
    QTest::addColumn<bool>("individuals"); // the file holds one
    QTest::addColumn<bool>("elsewhere");   // also open in another Quendry
    QTest::addColumn<QString>("answer");   // to the save dialog: "copy", "cancel", or "unwritable"
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("copyOpened");
    QTest::newRow("copy accepted") << "protected" << true << false << false << "copy" << true << true;
    QTest::newRow("copy declined") << "protected" << true << false << false << "cancel" << true << false;
    QTest::newRow("copy cannot be written")
        << "protected" << true << false << false << "unwritable" << true << false;
    QTest::newRow("file with individuals")
        << "protected" << true << true << false << "copy" << false << false;
    QTest::newRow("Database > Open") << "protected" << false << false << false << "copy" << false << false;
    // Reading takes no writer's lock, so a file that none may write opens in any number of windows.
    QTest::newRow("open in another window") << "protected" << true << false << true << "copy" << true << true;
    QTest::newRow("with individuals, open in another window")
        << "protected" << true << true << true << "copy" << false << false;
    QTest::newRow("mode only, copy accepted") << "mode" << true << false << false << "copy" << true << true;
    QTest::newRow("mode only, copy declined")
        << "mode" << true << false << false << "cancel" << true << false;
    QTest::newRow("mode only, Database > Open")
        << "mode" << false << false << false << "copy" << false << false;
    QTest::newRow("installed, copy declined")
        << "installed" << true << false << false << "cancel" << true << false;
    QTest::newRow("installed sample, copy accepted")
        << "installed" << true << true << false << "copy" << true << true;
    QTest::newRow("installed sample, copy declined")
        << "installed" << true << true << false << "cancel" << true << false;
}

void GivenFileTest::readOnlyFile()
{
    QFETCH(QString, how);
    QFETCH(bool, given);
    QFETCH(bool, individuals);
    QFETCH(bool, elsewhere);
    QFETCH(QString, answer);
    QFETCH(bool, offered);
    QFETCH(bool, copyOpened);
    WindowFixture f;
    if (individuals) f.file.addNamed(QStringLiteral("Ann Smith"));
    const InstalledCopy installed(how == QLatin1String("installed") ? f.file.path() : QString());
    const QString path = installed.path.isEmpty() ? f.file.path() : installed.path;
    QVERIFY(QFileInfo::exists(path));
    const QByteArray original = contents(path);
    std::optional<ReadOnlyFile> readOnly;
    if (how == QLatin1String("protected")) {
        readOnly.emplace(path);
        if (!readOnly->made) QSKIP("this file system cannot make a file read-only for root");
    } else if (how == QLatin1String("mode")) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    std::optional<FamilyHolder> otherWindow;
    if (elsewhere) {
        otherWindow.emplace(path);
        QVERIFY(otherWindow->opened());
    }
    const QString copy = f.file.folder() + (answer == QLatin1String("unwritable")
                                                ? QStringLiteral("/no such folder/family.mdb")
                                                : QStringLiteral("/Our family.mdb"));
    if (answer != QLatin1String("cancel")) f.saveFile.answer = copy;

    if (given)
        f.w().OpenGivenFile(path);
    else
        f.open(path);

    QCOMPARE(f.saveFile.asked, offered ? 1 : 0);
    if (offered) {
        QCOMPARE(f.saveFile.askedTitle, QStringLiteral("Save a writable copy of the family file"));
        QCOMPARE(f.saveFile.askedSuggestion,
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
                     QFileInfo(path).fileName());
        QCOMPARE(f.saveFile.askedFilter, QStringLiteral("Database files (*.mdb)"));
    }
    // Whatever was answered, the file opened goes on as Open goes on.
    QVERIFY(IsDBOpen());
    QVERIFY(!f.w().mnuOpen->isEnabled());
    QStringList said;
    for (const ShownMessage& m : f.messages.shown)
        said << m.kind + QLatin1Char(':') + m.text;
    QStringList expected;
    if (offered && answer == QLatin1String("unwritable"))
        expected << QStringLiteral("plain:The copy could not be written to ") + copy +
                        QStringLiteral(". The family file stays open for reading only.");
    if (offered && answer == QLatin1String("cancel"))
        expected << QStringLiteral("plain:The family file stays open for reading only.");
    if (!individuals) expected << QStringLiteral("information:") + EmptyMessage;
    QCOMPARE(said, expected);
    QCOMPARE(f.w().tName->text(), individuals ? QStringLiteral("Ann Smith") : QString());
    QCOMPARE(f.w().cIndividual->isEnabled(), true);
    QCOMPARE(FamilyDb->ReadOnly(), !copyOpened);
    QCOMPARE(QFile::exists(copy), copyOpened);
    if (copyOpened) {
        // The copy has the family layout and takes writes; the file it came from stays as it was.
        QCOMPARE(IndividualSet->FieldCount(), 58);
        CreateIndividual(QStringLiteral("Ann Smith"));
        CloseDB();
        QVERIFY(OpenDB(copy));
        QCOMPARE(IndividualSet->RecordCount(), individuals ? 2 : 1);
        QCOMPARE(IndividualSet->Value(QStringLiteral("Name")), FieldValue(QStringLiteral("Ann Smith")));
        QVERIFY(QFileInfo(copy).isWritable());
    } else if (IsDBOpen()) {
        // Declined, the file is browsed and never written, whoever runs the program.
        QVERIFY(FamilyDb->ReadOnly());
        QVERIFY_THROWS_EXCEPTION(StorageError, CreateIndividual(QStringLiteral("Bob Smith")));
    }
    CloseDB();
    QCOMPARE(contents(path), original);
}

void GivenFileTest::copyNeverReplacesAFamily_data()
{
    QTest::addColumn<QString>("target");  // the file of that name in the documents folder
    QTest::addColumn<QString>("refused"); // the start of the message, empty when it is replaced
    QTest::newRow("an empty family") << "empty"
                                     << "";
    QTest::newRow("a family with individuals") << "individuals"
                                               << "%1 holds a family of its own.";
    QTest::newRow("open in another window") << "elsewhere"
                                            << "%1 is open in another Quendry window.";
    QTest::newRow("not a family file") << "text"
                                       << "%1 is not a family file.";
    QTest::newRow("the given file itself")
        << "itself"
        << "%1 is the family file itself or one that is not to be written.";
}

// The user picks an existing file, which the save dialog only asks about replacing: a family is never
// replaced by the empty copy, and the suggestion never names a file that is there.
void GivenFileTest::copyNeverReplacesAFamily()
{
    QFETCH(QString, target);
    QFETCH(QString, refused);
    WindowFixture f;
    const QString home = f.file.folder() + QStringLiteral("/home");
    const QString documents = home + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(documents));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (!oldConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    // The empty family file as installed, read-only by its mode; a user's families beside it.
    const QString given = documents + QStringLiteral("/family.mdb");
    QVERIFY(QFile::copy(f.file.path(), given));
    QVERIFY(QFile::setPermissions(given, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::copy(f.file.path(), documents + QStringLiteral("/family 2.mdb")));
    FamilyFile other(QStringLiteral("Ours.mdb"));
    QString chosen = other.path();
    std::optional<FamilyHolder> otherWindow;
    if (target == QLatin1String("individuals") || target == QLatin1String("elsewhere"))
        other.addNamed(QStringLiteral("Ann Smith"));
    if (target == QLatin1String("elsewhere")) {
        otherWindow.emplace(other.path());
        QVERIFY(otherWindow->opened());
    } else if (target == QLatin1String("text")) {
        QFile text(other.path());
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("a letter, not a family\n");
    } else if (target == QLatin1String("itself")) {
        chosen = given;
    }
    const QByteArray before = contents(chosen);
    f.saveFile.answers = {chosen, std::nullopt};

    f.w().OpenGivenFile(given);

    QCOMPARE(f.saveFile.askedSuggestion, documents + QStringLiteral("/family 3.mdb"));
    QStringList said;
    for (const ShownMessage& m : f.messages.shown)
        said << m.kind + QLatin1Char(':') + m.text;
    QStringList expected;
    if (!refused.isEmpty())
        expected << QStringLiteral("plain:") + refused.arg(chosen) +
                        QStringLiteral(" The copy was not written over it; choose another name.")
                 << QStringLiteral("plain:The family file stays open for reading only.");
    expected << QStringLiteral("information:") + EmptyMessage;
    QCOMPARE(said, expected);
    QCOMPARE(f.saveFile.asked, refused.isEmpty() ? 1 : 2);
    QCOMPARE(FamilyDb->ReadOnly(), !refused.isEmpty());
    if (!refused.isEmpty()) QCOMPARE(contents(chosen), before);
    CloseDB();
    QCOMPARE(contents(given), contents(f.file.path()));
}

QTEST_MAIN(GivenFileTest)
#include "givenfile_test.moc"
