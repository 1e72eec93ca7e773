// A read-only family file without individuals, named on the command line, offered as a writable copy.
#include "windowfixture.h"

#include "family.h"
#include "familyholder.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace
{

const QString EmptyMessage = QStringLiteral(
    "The database contains no individual records. You can now start to build a new family database by "
    "entering a individual record of any family member.");

} // namespace

class GivenFileTest : public QObject
{
    Q_OBJECT
private slots:
    void readOnlyFile_data();
    void readOnlyFile();
};

void GivenFileTest::readOnlyFile_data()
{
    QTest::addColumn<bool>("given");       // named on the command line, or chosen with Database > Open
    QTest::addColumn<bool>("individuals"); // the file holds one
    QTest::addColumn<bool>("elsewhere");   // also open in another Quendry
    QTest::addColumn<QString>("answer");   // to the save dialog: "copy", "cancel", or "unwritable"
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("copyOpened");
    QTest::newRow("copy accepted") << true << false << false << "copy" << true << true;
    QTest::newRow("copy declined") << true << false << false << "cancel" << true << false;
    QTest::newRow("copy cannot be written") << true << false << false << "unwritable" << true << false;
    QTest::newRow("file with individuals") << true << true << false << "copy" << false << false;
    QTest::newRow("Database > Open") << false << false << false << "copy" << false << false;
    // Reading takes no writer's lock, so a file that none may write opens in any number of windows.
    QTest::newRow("open in another window") << true << false << true << "copy" << true << true;
    QTest::newRow("with individuals, open in another window")
        << true << true << true << "copy" << false << false;
}

void GivenFileTest::readOnlyFile()
{
    QFETCH(bool, given);
    QFETCH(bool, individuals);
    QFETCH(bool, elsewhere);
    QFETCH(QString, answer);
    QFETCH(bool, offered);
    QFETCH(bool, copyOpened);
    WindowFixture f;
    if (individuals) f.file.addNamed(QStringLiteral("Ann Smith"));
    const QByteArray original = [&] {
        QFile file(f.file.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ReadOnlyFile readOnly(f.file.path());
    if (!readOnly.made) QSKIP("this file system cannot make a file read-only for root");
    std::optional<FamilyHolder> otherWindow;
    if (elsewhere) {
        otherWindow.emplace(f.file.path());
        QVERIFY(otherWindow->opened());
    }
    const QString copy = f.file.folder() + (answer == QLatin1String("unwritable")
                                                ? QStringLiteral("/no such folder/family.mdb")
                                                : QStringLiteral("/Our family.mdb"));
    if (answer != QLatin1String("cancel")) f.saveFile.answer = copy;

    if (given)
        f.w().OpenGivenFile(f.file.path());
    else
        f.open(f.file.path());

    QCOMPARE(f.saveFile.asked, offered ? 1 : 0);
    if (offered) {
        QCOMPARE(f.saveFile.askedTitle, QStringLiteral("Save a writable copy of the family file"));
        QCOMPARE(f.saveFile.askedSuggestion,
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                     QStringLiteral("/family.mdb"));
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
        QCOMPARE(IndividualSet->RecordCount(), 1);
        QCOMPARE(IndividualSet->Value(QStringLiteral("Name")), FieldValue(QStringLiteral("Ann Smith")));
        QVERIFY(QFileInfo(copy).isWritable());
    }
    CloseDB();
    QFile file(f.file.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
}

QTEST_MAIN(GivenFileTest)
#include "givenfile_test.moc"
