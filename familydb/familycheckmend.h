#pragma once

#include "familycheck.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Makes the changes in one transaction: all of them reach the file, or none. A step that no longer
// fits the record (the parents were set meanwhile, the list is full, the name is listed already) is
// left out. Gives a line for each change made.
QStringList ApplyMends(Database& db, const std::vector<MendStep>& steps);

// What Mend all is doing, for a progress display: reading the family for a round's check, or writing
// that round's changes. Rounds count from 1; each stage goes from 0 to 1000 per mille. Returning false
// cancels Mend all.
enum class MendStage { Checking, Writing };
using MendProgress = std::function<bool(MendStage stage, int round, int permille)>;

// What Mend all did, and the family after it.
struct MendOutcome {
    // The lines of the first changes made.
    QStringList changes;
    // How many changes were made.
    qsizetype total = 0;
    // The family as Mend all left it, what a fresh check finds.
    std::unique_ptr<FamilyCheck> check;
};

// Every mend the check offers, then the check again on what they changed and its mends, while a round
// can have made new ones -- children given their parents can then list each other as brothers and
// sisters -- all in one transaction. Names alike are replaced only when asked for, in the first round.
// Gives the changes made, the lines of the first `listed` of them (of all when negative), and the
// check of the family afterwards; nullopt when progress cancelled it, and then the file is as it was.
// checked, when given, is a check already made of the family: the first round takes its mends rather
// than reading the family again, if the file is still as it read it.
std::optional<MendOutcome> MendAll(Database& db, QDate today, bool replaceNames,
                                   const MendProgress& progress = {},
                                   std::unique_ptr<FamilyCheck> checked = nullptr, qsizetype listed = -1);
