/*
 * Converts between a zip archive and a GEDCOM file with its media folder, using libzip for the
 * archive and Qt for the files. Both directions pass the GEDCOM through rewriteFiles, which asks a
 * callback for the new path of a FILE line: unpacking puts the folder's name in front, packing
 * takes it off. Entry names and FILE paths both go through insidePath, so that they compare in one
 * form. The rewritten GEDCOM goes to a second file when unpacking and to memory when packing,
 * since the source is still being read.
 */
#include "gedzip.h"

#include "gedcom7.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <functional>
#include <memory>
#include <zip.h>

namespace
{

const QString GedcomEntry = QStringLiteral("gedcom.ged");

// Discarding closes an archive without writing to it, which suits one opened only for reading.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

QString zipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    // The message belongs to the error object, so it is copied into text before this frees it.
    zip_error_fini(&error);
    return text;
}

// The name of an entry as a path inside the folder, or empty when it would leave it.
QString insidePath(const QString& name)
{
    QString path = name;
    // Done before the checks, so that "..\x" is split and refused like "../x".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("\\A[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch()) return {};
    // Empty parts are dropped and the rest joined again: "a\b//c.jpg" gives "a/b/c.jpg". Only a
    // whole part of dots is refused, so "a..b.jpg" passes.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) return {};
    return parts.join(QLatin1Char('/'));
}

// A FILE line: its level and tag, then the path.
const QRegularExpression& fileLine()
{
    // The path is matched lazily so that the line end falls to the third group: "2 FILE a/b.jpg"
    // with CR LF gives "2 FILE ", "a/b.jpg" and the CR LF, and the outer two are put back
    // unchanged.
    static const QRegularExpression line(QStringLiteral("\\A(\\s*\\d+\\s+FILE )(.+?)(\\r?\\n?)\\z"));
    return line;
}

// Rewrites the FILE lines of a GEDCOM file line by line into another.
void rewriteFiles(const QString& from, QIODevice& to, const std::function<QString(const QString&)>& path)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) throw GedzipError(from, in.errorString());
    const auto put = [&](const QByteArray& bytes) {
        if (to.write(bytes) != bytes.size()) throw GedzipError(QString(), to.errorString());
    };
    while (!in.atEnd()) {
        const QByteArray raw = in.readLine();
        // A cheap test on the bytes spares most lines the decoding and the expression.
        if (raw.contains(" FILE ")) {
            const auto m = fileLine().match(QString::fromUtf8(raw));
            if (m.hasMatch()) {
                const QString now = path(m.captured(2));
                // An empty answer leaves the line alone: its raw bytes are written below, not text
                // decoded and encoded again.
                if (!now.isEmpty()) {
                    put((m.captured(1) + now + m.captured(3)).toUtf8());
                    continue;
                }
            }
        }
        put(raw);
    }
}

} // namespace

bool IsGedzip(const QString& path)
{
    return path.endsWith(QLatin1String(".gdz"), Qt::CaseInsensitive);
}

QString MediaFolder(const QString& familyFile)
{
    const QFileInfo info(familyFile);
    // Only the last suffix goes: "smith.v2.ged" gives the folder "smith.v2".
    return info.dir().filePath(info.completeBaseName());
}

void UnpackGedzip(const QString& archive, const QString& folder, const QString& gedcom)
{
    int code = 0;
    const Zip zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code));
    if (!zip) throw GedzipError(archive, QStringLiteral("this is not a GEDZIP file: ") + zipError(code));
    QDir dir(folder);
    if (dir.exists() && !dir.isEmpty())
        throw GedzipError(folder, QStringLiteral("the folder for the media files holds files already; move it away first"));
    // Read before mkpath, since afterwards a folder that was already there could not be told from
    // a new one, and clean must remove only a new one.
    const bool made = !dir.exists();
    auto clean = [&] {
        if (made) QDir(folder).removeRecursively();
    };
    try {
        if (!QDir().mkpath(folder)) throw GedzipError(folder, QStringLiteral("the folder cannot be made"));
        QStringList media;
        bool found = false;
        const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
            if (name.endsWith(QLatin1Char('/'))) continue; // a folder, made with its files
            const QString inside = insidePath(name);
            if (inside.isEmpty())
                throw GedzipError(archive, QStringLiteral("the entry \"%1\" would be written outside the media folder").arg(name));
            // Only a gedcom.ged at the top of the archive counts; "sub/gedcom.ged" is unpacked as
            // media.
            const bool isGedcom = inside == GedcomEntry;
            const QString target = isGedcom ? gedcom : dir.filePath(inside);
            if (!isGedcom && !QDir().mkpath(QFileInfo(target).path()))
                throw GedzipError(target, QStringLiteral("the folder cannot be made"));
            // Declared after zip, so the entry is closed before the archive it reads from.
            std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), zip_fclose);
            if (!entry) throw GedzipError(archive, name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(zip.get())));
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly)) throw GedzipError(target, out.errorString());
            QByteArray buffer(1 << 16, Qt::Uninitialized);
            // Zero is the end of the entry and a negative count an error, so the loop goes on for
            // both signs and the body sorts out the failure.
            for (zip_int64_t n; (n = zip_fread(entry.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()))) != 0;) {
                if (n < 0) throw GedzipError(archive, name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(entry.get())));
                if (out.write(buffer.constData(), n) != n) throw GedzipError(target, out.errorString());
            }
            // QFile buffers its writes; a full disk may show only here, and the destructor would
            // not report it.
            if (!out.flush()) throw GedzipError(target, out.errorString());
            if (isGedcom)
                found = true;
            else
                media << inside;
        }
        if (!found) throw GedzipError(archive, QStringLiteral("the archive holds no gedcom.ged"));
        // The FILE lines that name a file of the archive point at it in the media folder.
        const QString prefix = QFileInfo(folder).fileName() + QLatin1Char('/');
        const QString unpacked = gedcom + QStringLiteral(".lines");
        {
            QFile out(unpacked);
            if (!out.open(QIODevice::WriteOnly)) throw GedzipError(unpacked, out.errorString());
            rewriteFiles(gedcom, out, [&](const QString& path) {
                // FILE paths are percent-encoded while entry names are not: "a%20b.jpg" has to
                // become "a b.jpg" to be found in media. A refused path becomes empty, which media
                // never holds.
                const QString inside = insidePath(QUrl::fromPercentEncoding(path.toUtf8()));
                return media.contains(inside) ? FilePath70(prefix + inside) : QString();
            });
        }
        // QFile::rename does not replace an existing file, so the old one goes first.
        QFile::remove(gedcom);
        if (!QFile::rename(unpacked, gedcom)) throw GedzipError(gedcom, QStringLiteral("it cannot be written"));
    } catch (...) {
        clean();
        throw;
    }
}

void PackGedzip(const QString& gedcom, const QString& folder, const QString& archive)
{
    const QString prefix = QFileInfo(folder).fileName() + QLatin1Char('/');
    const QDir base = QFileInfo(folder).dir();
    QStringList media;
    QByteArray lines;
    {
        QBuffer out(&lines);
        out.open(QIODevice::WriteOnly);
        // The callback also collects media, so the list is complete before the archive is begun.
        rewriteFiles(gedcom, out, [&](const QString& path) {
            const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
            if (!decoded.startsWith(prefix)) return QString();
            const QString inside = insidePath(decoded.mid(prefix.size()));
            if (inside.isEmpty() || !QFileInfo(base.filePath(prefix + inside)).isFile()) return QString();
            // A file named by several FILE lines is packed once; adding a second entry of the same
            // name would fail.
            if (!media.contains(inside)) media << inside;
            return FilePath70(inside);
        });
    }
    int code = 0;
    QFile::remove(archive + QStringLiteral(".part"));
    const QString part = archive + QStringLiteral(".part");
    zip_t* zip = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) throw GedzipError(archive, zipError(code));
    // Always throws, so the code after a call to it can rely on success. The reason is copied
    // first because its text belongs to the archive.
    const auto fail = [&](const QString& what) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        QFile::remove(part);
        throw GedzipError(what, why);
    };
    // The zero leaves the bytes with lines, which must live until zip_close reads them.
    zip_source_t* source = zip_source_buffer(zip, lines.constData(), static_cast<zip_uint64_t>(lines.size()), 0);
    if (!source || zip_file_add(zip, GedcomEntry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        // A source belongs to the archive only once it has been added; before that it is freed
        // here.
        if (source) zip_source_free(source);
        fail(archive);
    }
    for (const QString& inside : std::as_const(media)) {
        const QString path = base.filePath(prefix + inside);
        zip_source_t* file = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        if (!file || zip_file_add(zip, inside.toUtf8().constData(), file, ZIP_FL_ENC_UTF_8) < 0) {
            if (file) zip_source_free(file);
            fail(path);
        }
    }
    // The entries are read and written only now, so a media file that cannot be read may fail
    // here. Success frees zip; after a failure it is still valid, as fail needs.
    if (zip_close(zip) < 0) fail(archive);
    QFile::remove(archive);
    if (!QFile::rename(part, archive)) {
        QFile::remove(part);
        throw GedzipError(archive, QStringLiteral("it cannot be written"));
    }
}
