// Writes the fuzzing seeds: small family files made through the family-file layer itself.
#include "family.h"
#include "relations.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>

namespace
{

// A field by its position or, for a named field, by its name.
template <class Field> void setField(const Field& field, const FieldValue& value)
{
    // Changes the current record, so callers set fields straight after CreateIndividual. Each
    // field is an edit and an update of its own.
    IndividualSet->Edit();
    IndividualSet->SetValue(field, value);
    IndividualSet->Update();
}

void fillRelatives(const QString& name)
{
    CreateIndividual(name);
    setField(SexField, QStringLiteral("Male"));
    setField(BirthDayField, QStringLiteral("1950-03-07"));
    setField(BornPlaceField, QStringLiteral("Leeds"));
    setField(RemarkField, QStringLiteral("A remark\nover two lines"));
    setField(FatherPosition, QStringLiteral("Father ") + name);
    setField(MotherPosition, QStringLiteral("Mother ") + name);
    // Gives the dates 01/01/1970 to 01/03/1970; the written 0 before the month suits only single
    // digits.
    for (int i = 0; i < 3; ++i) {
        setField(SpouseSlots.base + i, QStringLiteral("Spouse %1").arg(i));
        setField(periodStartPosition(i), QStringLiteral("01/0%1/1970").arg(i + 1));
    }
    // Fills the list of children to its capacity, so the seeds include a full list.
    for (int i = 0; i < ChildSlots.capacity(); ++i)
        setField(ChildSlots.base + i, QStringLiteral("Child %1").arg(i));
    for (int i = 0; i < 4; ++i)
        setField(SiblingSlots.base + i, QStringLiteral("Sibling %1").arg(i));
}

// Each name becomes a file name, and its function runs while that file is open as the family file.
const std::pair<const char*, std::function<void()>> Seeds[] = {
    {"empty", [] {}},
    {"one", [] { CreateIndividual(QStringLiteral("John Smith")); }},
    {"relatives",
     [] {
         // Both records name the same relatives. Child 0 gets a record of its own, while the other
         // relatives stay names without one.
         fillRelatives(QStringLiteral("John Smith"));
         fillRelatives(QStringLiteral("Mary Smith"));
         CreateIndividual(QStringLiteral("Child 0"));
     }},
    {"odd-texts",
     [] {
         // Quotes, a percent sign, underscores and a backslash, which have meanings in SQL texts
         // or LIKE patterns.
         CreateIndividual(QStringLiteral("O'Brien \"Jack\" 100% _x_ C:\\dir"));
         CreateIndividual(
             QString::fromUtf8("Zoë \xF0\x9F\x98\x80 e\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"));
         CreateIndividual(QString::fromUtf8("tab\there\x01\x1f"));
         CreateIndividual(QString(2000, QLatin1Char('x')));
         // Goes to the record with the long name, created just before. The letter takes two bytes
         // in UTF-8, so the remark is 6000 bytes there.
         setField(RemarkField, QString(3000, QChar(0x05D0)));
         CreateIndividual(QString());
     }},
    {"deleted",
     [] {
         for (int i = 0; i < 30; ++i)
             CreateIndividual(QStringLiteral("Person %1").arg(i));
         // Deletes numbers 0, 3 and so on to 27: ten of the thirty, spread among those that stay.
         for (int i = 0; i < 30; i += 3) {
             FindIndividual(QStringLiteral("Person %1").arg(i));
             IndividualSet->Delete();
         }
     }},
    {"deleted-all",
     [] {
         // Full records first, so that the deletion has much to remove before one new record is
         // written.
         for (int i = 0; i < 20; ++i)
             fillRelatives(QStringLiteral("Person %1").arg(i));
         DeleteAllRecords();
         CreateIndividual(QStringLiteral("After"));
     }},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s EMPTY.mdb FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (const auto& [name, fill] : Seeds) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".mdb"));
        // QFile::copy does not overwrite, so a seed from an earlier run has to go first.
        QFile::remove(path);
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path) || !OpenDB(path)) {
            std::fprintf(stderr, "%s: cannot prepare\n", qPrintable(path));
            return 1;
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        fill();
        // Closed before the copy below, so that the copy is not taken from a file still in use.
        CloseDB();
        // Each seed twice: as written, and with a small page size, which gives the fuzzer small files of
        // the same layout to mutate.
        const QString small = folder.filePath(QString::fromLatin1(name) + QStringLiteral("-512.mdb"));
        QFile::remove(small);
        if (!QFile::copy(path, small) || !OpenDB(small)) {
            std::fprintf(stderr, "%s: cannot prepare\n", qPrintable(small));
            return 1;
        }
        // SQLite gives an existing database its new page size only when VACUUM rebuilds it, so the
        // order matters.
        FamilyDb->Execute("PRAGMA page_size=512");
        FamilyDb->Execute("VACUUM");
        CloseDB();
    }
    return 0;
}
