// quendry-bench-table RESULTS.json...: the medians of Google Benchmark's JSON output as a table, each
// benchmark beside its BM_Bare twin with the ratio ours/bare.

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace
{

// A row is marked with "!" only above this ratio, not at it.
constexpr double TargetRatio = 1.5;

// A unit other than these three comes back unchanged, which is what "us" needs.
double toMicroseconds(double value, const QString& unit)
{
    if (unit == QLatin1String("ns")) return value / 1e3;
    if (unit == QLatin1String("ms")) return value * 1e3;
    if (unit == QLatin1String("s")) return value * 1e6;
    return value;
}

// The unit is chosen before rounding: 1500 gives "1.500 ms", but 999.999 still gives "1000.00 us".
QString formatTime(double us)
{
    if (us >= 1e6) return QString::number(us / 1e6, 'f', 3) + QStringLiteral(" s");
    if (us >= 1e3) return QString::number(us / 1e3, 'f', 3) + QStringLiteral(" ms");
    return QString::number(us, 'f', 2) + QStringLiteral(" us");
}

// "BM_OpenDB/1000/real_time" -> median in microseconds, from one program's results.
using Medians = QMap<QString, double>;

Medians readMedians(const QJsonObject& results)
{
    Medians medians;
    for (const QJsonValue& value : results.value(QLatin1String("benchmarks")).toArray()) {
        const QJsonObject run = value.toObject();
        // Single repetitions and the other aggregates, such as mean and stddev, are passed over.
        // Results made without repetitions hold no medians and give an empty map.
        if (run.value(QLatin1String("aggregate_name")).toString() != QLatin1String("median")) continue;
        // Keyed by run_name because the name of an aggregate ends in "_median", which would get in
        // the way of finding the twin.
        medians.insert(run.value(QLatin1String("run_name")).toString(),
                       toMicroseconds(run.value(QLatin1String("real_time")).toDouble(),
                                      run.value(QLatin1String("time_unit")).toString()));
    }
    return medians;
}

// Twins are looked up within one program: two programs may each measure an operation of the same name.
void printTable(const Medians& medians)
{
    for (auto it = medians.cbegin(); it != medians.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'));
        if (parts[0].startsWith(QLatin1String("BM_Bare"))) continue;
        QStringList twinParts = parts;
        // mid(3) drops "BM_", so "BM_OpenDB/1000/real_time" looks for
        // "BM_BareOpenDB/1000/real_time". The parts after the name stay, so a twin is matched at
        // the same size only.
        twinParts[0] = QStringLiteral("BM_Bare") + parts[0].mid(3);
        const QString size = parts.size() > 1 ? parts[1] : QString();
        const auto twin = medians.constFind(twinParts.join(QLatin1Char('/')));
        QString bare, ratio;
        // Without a twin the row is still printed, with the last two columns blank.
        if (twin != medians.cend()) {
            bare = formatTime(*twin);
            const double r = *it / *twin;
            // The mark goes by the unrounded ratio: 1.504 prints as "1.50 !".
            ratio = QString::number(r, 'f', 2) + (r > TargetRatio ? QStringLiteral(" !") : QString());
        }
        std::printf("%-28s %9s %12s %12s %8s\n", qPrintable(parts[0]), qPrintable(size),
                    qPrintable(formatTime(*it)), qPrintable(bare), qPrintable(ratio));
    }
}

} // namespace

// A file that cannot be read is said, and the others are still printed.
int main(int argc, char** argv)
{
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            status = 1;
            continue;
        }
        // Google Benchmark writes NaN (the spread of a counter that is zero in every repetition) and
        // Infinity as bare words, which JSON has no place for; Qt would then read nothing of the file.
        static const QRegularExpression notJson(QStringLiteral(":\\s*(NaN|-?Infinity)\\b"));
        const QString text = QString::fromUtf8(file.readAll()).replace(notJson, QStringLiteral(": null"));
        QJsonParseError error;
        const QJsonObject results = QJsonDocument::fromJson(text.toUtf8(), &error).object();
        if (error.error != QJsonParseError::NoError) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[i], qPrintable(error.errorString()));
            status = 1;
            continue;
        }
        const QJsonObject context = results.value(QLatin1String("context")).toObject();
        const QString program = QFileInfo(context.value(QLatin1String("executable")).toString()).fileName();
        std::printf("%-28s %9s %12s %12s %8s\n", qPrintable(program), "size", "ours", "bare", "ratio");
        printTable(readMedians(results));
    }
    return status;
}
