#include "familyinmemory.h"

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
