/*
 * Builds a generated family file and exports its GEDCOM text from it the first time a size is
 * asked for, then reuses both by testing whether they exist.
 */
#include "gedcominputs.h"

#include "benchfiles.h"
#include "exporter.h"
#include "familyinmemory.h"
#include "generatedfamily.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace
{

void writeAll(const QString& path, const QByteArray& bytes)
{
    // QSaveFile puts the file at its path only on commit, so a failed write leaves no partial
    // export to be reused.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

GedcomInputs gedcomInputs(benchmark::State& state)
{
    const QString folder = QString::fromStdString(familyFolder());
    if (folder.isEmpty()) {
        state.SkipWithError("give --data=DIR (bench/run does)");
        return {};
    }
    const QString n = QString::number(state.range(0));
    GedcomInputs in{folder + QStringLiteral("/gedcom-family-") + n + QStringLiteral(".mdb"),
                    folder + QStringLiteral("/gedcom-family-") + n + QStringLiteral(".ged")};
    if (!QFile::exists(in.family)) {
        const QString partial = in.family + QStringLiteral(".part");
        // QFile::copy never overwrites, so a leftover of an interrupted run must go first.
        QFile::remove(partial);
        QFile::copy(QStringLiteral(QUENDRY_EMPTY_FAMILY), partial);
        // The copy takes over the source's permissions, which may be read-only.
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        WriteFamilyFile(partial, GenerateFamily(static_cast<int>(state.range(0))).records);
        // Renamed only once filled, so an interrupted run leaves no half-written family under the
        // final name.
        QFile::rename(partial, in.family);
        // An older export would not match the new family.
        QFile::remove(in.gedcom);
    }
    if (!QFile::exists(in.gedcom)) writeAll(in.gedcom, ExportGedcom(ReadFamilyFile(in.family)).gedcom);
    return in;
}

QString emptyFamily()
{
    const QString target = QString::fromStdString(freshCopy(QUENDRY_EMPTY_FAMILY));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString untimedEmptyFamily(benchmark::State& state)
{
    state.PauseTiming();
    const QString target = emptyFamily();
    state.ResumeTiming();
    return target;
}
