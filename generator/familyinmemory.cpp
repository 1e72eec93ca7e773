/*
 * Runs the family file reader and writer and the GEDCOM import and export against vectors and byte
 * arrays. An import numbers the kept records as they arrive and spreads them over individuals and
 * the file; an export gathers them again and sorts by those numbers, so the ids must survive
 * between the two.
 */
#include "familyinmemory.h"

#include <QBuffer>
#include <algorithm>

std::vector<IndividualRecord> ReadFamilyFile(const QString& path)
{
    const FamilyFileReader reader(path);
    std::vector<IndividualRecord> records;
    reader.scan([&](const IndividualRecord& r) { records.push_back(r); });
    return records;
}

void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records)
{
    FamilyFileWriter writer(path);
    for (const IndividualRecord& r : records)
        writer.add(IndividualRecord(r));
    writer.commit();
}

ImportResult ImportGedcom(const QByteArray& bytes, Progress* progress)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportResult result;
    // Kept records are numbered as a family file's table numbers its rows.
    long long kept = 0;
    result.report = ImportGedcom(
        buffer,
        [&](IndividualRecord&& r) {
            for (KeptRecord& own : r.kept)
                own.id = ++kept;
            result.records.push_back(std::move(r));
        },
        [&](long long with, KeptRecord&& family) {
            family.id = ++kept;
            // `with` is an index into the records already delivered, so an individual must arrive
            // before a family is kept with it; a negative one means the family belongs to the
            // file.
            if (with < 0)
                result.fileKept.push_back(std::move(family));
            else
                result.records[static_cast<size_t>(with)].kept.push_back(std::move(family));
        },
        progress);
    return result;
}

ExportResult ExportGedcom(const std::vector<IndividualRecord>& records, Progress* progress, QDate today,
                          const std::vector<KeptRecord>& fileKept, const ExportOptions& options)
{
    // Every kept record in the order of their numbers.
    std::vector<const KeptRecord*> kept;
    for (const KeptRecord& k : fileKept)
        kept.push_back(&k);
    for (const IndividualRecord& r : records) {
        for (const KeptRecord& k : r.kept)
            kept.push_back(&k);
    }
    // Walking the owners loses the order: with 1 and a later family 3 on the first individual and
    // 2 on the second, the walk gives 1, 3, 2. Equal ids stay as gathered, the file's first.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeptRecord* a, const KeptRecord* b) { return a->id < b->id; });
    ExportResult result;
    QBuffer buffer(&result.gedcom);
    buffer.open(QIODevice::WriteOnly);
    result.report = ExportGedcom(
        [&](RecordParts, const std::function<void(const IndividualRecord&)>& each) {
            // The parts asked for are ignored: each pass hands over whole records.
            for (const IndividualRecord& r : records)
                each(r);
        },
        [&] {
            // Each call starts a new pass from the first kept record, and an empty optional ends
            // it.
            return KeptRows([&kept, at = size_t(0)]() mutable {
                return at < kept.size() ? std::optional(*kept[at++]) : std::nullopt;
            });
        },
        buffer, progress, today, {}, options);
    return result;
}

ExportResult ExportGedcom(const ImportResult& imported, QDate today, const ExportOptions& options)
{
    return ExportGedcom(imported.records, nullptr, today, imported.fileKept, options);
}
