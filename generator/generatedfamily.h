#pragma once

#include "familyrecords.h"

#include <QStringList>
#include <vector>

// A family of about `size` records over several generations whose relation lists agree with each
// other, as the program's own dialogs leave them when both sides were entered: spouses name each
// other with one period, parents list their children by marriage, brothers and sisters list each
// other in the parents' order. Some spouses are known only by name (`relativesOnly`); some children
// have one known parent and "Unknown" as the other. Remarks run over several lines and past 255
// characters. The same size and seed give the same family.
struct GeneratedFamily {
    std::vector<IndividualRecord> records;
    QStringList relativesOnly;
};

GeneratedFamily GenerateFamily(int size, unsigned seed = 1);
