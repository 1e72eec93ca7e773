#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// GEDZIP (.gdz): a zip archive holding gedcom.ged and the media files its FILE lines name by their paths
// inside the archive.

// A GEDZIP file that cannot be read or written: the file at fault and why.
class GedzipError : public std::runtime_error
{
public:
    GedzipError(QString file, QString message)
        : std::runtime_error(message.toStdString()), m_file(std::move(file)), m_message(std::move(message))
    {
    }
    const QString& file() const noexcept { return m_file; }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_file;
    QString m_message;
};

// The file is named as a GEDZIP file is.
bool IsGedzip(const QString& path);

// The folder beside a family file, named after it, that holds the media files of its GEDZIP import.
QString MediaFolder(const QString& familyFile);

// Unpacks a GEDZIP file: every media file into `folder` (made, and refused when it holds anything), the
// GEDCOM into `gedcom` with each FILE line that names a media file of the archive pointing at it as
// `folder` names it beside the family file. An entry whose name would leave the folder (an absolute
// path, a ..) is refused, as is an archive without gedcom.ged. Throws GedzipError; what it made is
// removed again.
void UnpackGedzip(const QString& archive, const QString& folder, const QString& gedcom);

// Packs a GEDCOM file and the media files its FILE lines name inside `folder` into a GEDZIP file, those
// lines naming the files by their paths inside the archive; FILE lines to anywhere else stay as they
// are. Throws GedzipError; the archive takes its place only when it is whole.
void PackGedzip(const QString& gedcom, const QString& folder, const QString& archive);
