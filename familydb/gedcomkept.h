#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Database;

// Table GedcomKept holds, beside the individuals, what a GEDCOM import read that the columns of
// Individual cannot hold, for an export to write back. The program's windows never read it, and a family
// file without it is a family file all the same. Each row is one GEDCOM record: Individual is the rowid
// of the record it is kept with (for a family, one of its partners), Null for a record of the whole file
// such as a source; Partner names the other partner of a family; Remark is the remark as the import
// wrote it and Added the lines of it the import made, one a line.
inline constexpr const char* KeptSchema = "CREATE TABLE IF NOT EXISTS GedcomKept ("
                                          "Individual INTEGER, Partner TEXT, Lines TEXT NOT NULL, "
                                          "Remark TEXT, Added TEXT);"
                                          "CREATE INDEX IF NOT EXISTS GedcomKeptIndividual "
                                          "ON GedcomKept (Individual)";

// Inside the caller's transaction.
bool HasKeptTable(Database& db);
// What is kept with the record of the rowid, or with every record and the file when there is none.
void ForgetKept(Database& db, std::optional<long long> rowid = std::nullopt);
// A partner's new name in the families kept with the given records, or with every record when none.
void RenameKeptPartner(Database& db, const std::string& from, const std::string& to,
                       const std::vector<long long>* onlyIn);
// The remark kept with the record and the lines of it the import added, each rewritten alike, so that
// an export still tells the import's lines from the user's.
void RenameInKeptRemark(Database& db, long long rowid, const std::function<QString(const QString&)>& rewrite);
