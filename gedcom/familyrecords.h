#pragma once

#include "errors.h"
#include "recordset.h"

#include <QString>
#include <QStringList>
#include <vector>

class Progress;

// One individual as the family file holds it, its relation lists read by the reading rule.
struct IndividualRecord {
    struct Spouse {
        QString name;
        FieldValue start; // ISO dates, or Null
        FieldValue end;
    };
    QString name;
    FieldValue sex, birthDay, bornPlace, deathDay, deadPlace, remark, father, mother;
    std::vector<Spouse> spouses;
    QStringList children;
    QStringList siblings;

    bool operator==(const IndividualRecord&) const = default;
};

bool operator==(const IndividualRecord::Spouse& a, const IndividualRecord::Spouse& b);

// Every record in file order. Reads only.
std::vector<IndividualRecord> ReadFamilyFile(const QString& path, Progress* progress = nullptr);

// The refusal to import into a family file that already holds individuals.
class FamilyNotEmpty : public EngineError
{
public:
    FamilyNotEmpty(const QString& path, long long held);
};

// Writes the records into a family file that holds no individuals, all in one transaction: either
// every record arrives or none does. Throws EngineError; a file with individuals is refused unchanged
// with FamilyNotEmpty.
void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records,
                     Progress* progress = nullptr);
