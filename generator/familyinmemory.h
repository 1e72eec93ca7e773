#pragma once

#include "familyrecords.h"

#include <QString>
#include <vector>

// Whole families held in memory, for the tests and benchmarks that make a family file from records or
// compare one with them. The program itself streams.

// Every record in file order.
std::vector<IndividualRecord> ReadFamilyFile(const QString& path);
// The records written into a family file without individuals, in one transaction.
void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records);
