#include "familyread.h"

#include "errors.h"
#include "family.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <unistd.h>

namespace
{

// One file per process, so several fuzzing jobs do not share it.
QString scratchPath()
{
    static const QString path = QStringLiteral("/tmp/quendry-fuzz-%1.mdb").arg(getpid());
    return path;
}

// A file may leave a journal or a write-ahead log beside it; the next input must not find them.
void removeWithCompanions(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((name + suffix).constData());
}

bool writeBytes(const QString& path, const std::uint8_t* data, std::size_t size)
{
    const QByteArray name = path.toLocal8Bit();
    removeWithCompanions(path);
    std::FILE* f = std::fopen(name.constData(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void readEverything()
{
    std::size_t characters = 0;
    IndividualSet->MoveFirst();
    QString lastName;
    while (!IndividualSet->Eof()) {
        for (int p = 0; p < IndividualSet->FieldCount(); ++p)
            characters += IndividualSet->Value(p).value_or(QString()).size();
        lastName = IndividualSet->Value(NameField).value_or(QString());
        IndividualSet->MoveNext();
    }
    FindIndividual(lastName);
    if (IndividualSet->HasCurrentRecord()) characters += GetAllNames().size();
    // Keeps the reads from being optimised away.
    if (characters == static_cast<std::size_t>(-1)) std::abort();
}

} // namespace

void readFamilyFile(const std::uint8_t* data, std::size_t size)
{
    const QString path = scratchPath();
    if (!writeBytes(path, data, size)) return;
    if (OpenDB(path)) {
        try {
            readEverything();
        } catch (const EngineError&) {
            // A damaged file may fail part way; the error is typed and carries a description.
        }
    }
    CloseDB();
    removeWithCompanions(path);
}
