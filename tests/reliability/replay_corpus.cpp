// Replays the fuzzing corpus through the fuzzer's own reading code, built without libFuzzer: a file
// that once crashed, hung or tripped a sanitizer stays in the corpus and keeps being checked.
#include "familyread.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return 2;
        const QByteArray bytes = file.readAll();
        readFamilyFile(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    }
    std::printf("%lld corpus files read\n", static_cast<long long>(files.size()));
    return files.isEmpty() ? 1 : 0;
}
