/*
 * Tests the import and export of zipped GEDCOM archives by running the quendry-gedcom command on
 * real files. Python's zipfile makes the input archives and reads back the exported one, so the
 * command's own zip code is not checked against itself. One test follows a photo out of an
 * archive, through a plain GEDCOM export and into a new archive; the parameterized one feeds in
 * archives that must be refused and compares the folder before and after.
 */
#include "familyfile.h"
#include "gedcomfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

// The FILE line writes the space as %20 while the archive entry is named with a real space, so
// import and export must convert between the two forms.
const char* const Gedcom = "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @O1@ OBJE\n1 FILE photos/a%20b.jpg\n2 FORM image/jpeg\n"
                           "0 @I1@ INDI\n1 NAME Ann /Berg/\n1 OBJE @O1@\n0 TRLR\n";

// A zip archive made by Python's zipfile, a writer independent of ours, with these entries.
void makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    // Names and contents are passed as hex, so quotes, backslashes, spaces and arbitrary bytes
    // need no escaping in the Python source; the content "x" becomes '78'.
    QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n");
    for (const auto& [name, bytes] : entries)
        script += QStringLiteral("z.writestr(bytes.fromhex('%1').decode(), bytes.fromhex('%2'))\n")
                      .arg(QString::fromLatin1(name.toUtf8().toHex()), QString::fromLatin1(bytes.toHex()));
    script += QStringLiteral("z.close()\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // A fatal assertion needs a function returning void. It marks the test as failed but ends only
    // this function, not the caller.
    ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();
}

// Returns the contents by entry name. Python prints each entry as two hex fields with a space
// between them, so neither a space nor a newline in a name can break the split.
QMap<QString, QByteArray> readZip(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                 "for n in z.namelist(): print(n.encode().hex(), z.read(n).hex())\n"),
                  path});
    python.waitForFinished(60000);
    QMap<QString, QByteArray> entries;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // An empty entry still gives two parts, the second one empty. The piece after the last
        // newline gives one part and is skipped.
        if (parts.size() == 2) entries.insert(QString::fromUtf8(QByteArray::fromHex(parts[0])), QByteArray::fromHex(parts[1]));
    }
    return entries;
}

// The media files come out beside the family file, the kept FILE line points at them, and an export
// packs them back under the names the archive gave them.
TEST(GedzipTest, ImportsAndExportsTheMediaFiles)
{
    FamilyFile family;
    const QString archive = family.folder() + QStringLiteral("/in.gdz");
    makeZip(archive, {{QStringLiteral("gedcom.ged"), Gedcom}, {QStringLiteral("photos/a b.jpg"), "JPEG bytes"}});
    const CommandRun imported = RunGedcomCommand({QStringLiteral("import"), archive, family.path()});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // The media folder is expected beside the family file under its name without the last suffix,
    // as tree.db would give tree.
    const QString media = QFileInfo(family.path()).dir().filePath(QFileInfo(family.path()).completeBaseName());
    QFile photo(media + QStringLiteral("/photos/a b.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), QByteArray("JPEG bytes"));
    EXPECT_TRUE(imported.out.contains(media)) << imported.out.toStdString();

    // A GEDCOM export names the file where it now is.
    const QString ged = family.folder() + QStringLiteral("/out.ged");
    ASSERT_EQ(RunGedcomCommand({QStringLiteral("export"), family.path(), ged}).status, 0);
    QFile written(ged);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // In a plain export the path is relative, begins with the media folder's own name and keeps
    // the space unencoded.
    EXPECT_TRUE(written.readAll().contains("1 FILE " + QFileInfo(media).fileName().toUtf8() + "/photos/a b.jpg\r\n"));

    const QString out = family.folder() + QStringLiteral("/out.gdz");
    const CommandRun exported = RunGedcomCommand({QStringLiteral("export"), family.path(), out});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    const QMap<QString, QByteArray> entries = readZip(out);
    // QMap returns its keys sorted, so the order of entries in the archive does not matter.
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("gedcom.ged"), QStringLiteral("photos/a b.jpg")}));
    EXPECT_EQ(entries.value(QStringLiteral("photos/a b.jpg")), QByteArray("JPEG bytes"));
    // Inside the archive the media folder's name is gone from the path and the space is %20 again,
    // as in the file first imported.
    EXPECT_TRUE(entries.value(QStringLiteral("gedcom.ged")).contains("1 FILE photos/a%20b.jpg\r\n"));
    EXPECT_TRUE(entries.value(QStringLiteral("gedcom.ged")).contains("2 VERS 7.0\r\n"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".ged.part")));
}

// One refused archive: the name of its extra entry, and the text the command must print on its
// error output.
struct Unsafe {
    const char* entry;
    const char* said;
};

// GoogleTest finds this by its name and argument type, and uses it to show the parameter instead
// of the struct's raw bytes.
void PrintTo(const Unsafe& u, std::ostream* os)
{
    *os << u.entry;
}

class GedzipRefusalTest : public testing::TestWithParam<Unsafe>
{
};

// An archive that would write outside the media folder, or holds no GEDCOM, imports nothing and leaves
// nothing behind.
TEST_P(GedzipRefusalTest, ImportsNothing)
{
    FamilyFile family;
    const QString archive = family.folder() + QStringLiteral("/in.gdz");
    QList<QPair<QString, QByteArray>> entries = {{QString::fromUtf8(GetParam().entry), "x"}};
    // All cases but photo.jpg also get a valid gedcom.ged, so that only the entry's name can be
    // the reason for the refusal.
    if (QByteArray(GetParam().entry) != "photo.jpg") entries.prepend({QStringLiteral("gedcom.ged"), Gedcom});
    makeZip(archive, entries);
    // Listed after the archive is made, so in.gdz is in both listings and any other difference
    // comes from the import.
    const QStringList before = QDir(family.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const CommandRun run = RunGedcomCommand({QStringLiteral("import"), archive, family.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().said))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was imported"), Qt::CaseInsensitive)) << run.err.toStdString();
    EXPECT_EQ(family.count(), 0);
    EXPECT_EQ(QDir(family.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // A path climbing out of the family's folder would land in its parent, which the listing above
    // does not cover.
    EXPECT_FALSE(QFile::exists(QFileInfo(family.folder()).dir().filePath(QStringLiteral("evil.txt"))));
}

// The cases are a direct climb, a climb behind a subfolder, an absolute path, a Windows drive
// path, and a harmless entry in an archive without gedcom.ged.
INSTANTIATE_TEST_SUITE_P(
    Gedzip, GedzipRefusalTest,
    testing::Values(Unsafe{"../evil.txt", "would be written outside the media folder"},
                    Unsafe{"photos/../../evil.txt", "would be written outside the media folder"},
                    Unsafe{"/tmp/evil.txt", "would be written outside the media folder"},
                    Unsafe{"C:\\evil.txt", "would be written outside the media folder"},
                    Unsafe{"photo.jpg", "the archive holds no gedcom.ged"}));

} // namespace
