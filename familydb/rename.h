#pragma once

#include "recordset.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The names the file gives its columns, in position order: slots are addressed by position, whatever
// a file calls them.
QStringList ColumnNames(Database& db);

enum class RenameRefusal { None, Empty, Taken };
// Whether the record may take the name, trimmed as every typed name is: not an empty one, nor one that
// another record bears.
RenameRefusal CheckRename(Database& db, long long rowid, const QString& newName);

// Gives the record the new name (trimmed) and puts it in place of the old one in Father, Mother and every
// relation slot of the family, in one transaction. When another record bears the old name too, only the
// relations of the records this one lists are changed: the others may mean the other bearer.
// progress, when given, hears the share of the family done, in per mille.
void RenameIndividual(Database& db, long long rowid, const QString& newName,
                      const std::function<void(int)>& progress = {});

// Inside a transaction: every Father, Mother and relation slot holding `from` gets `to`; only in the
// given records when onlyIn is not null. The number of records changed.
int ReplaceName(Database& db, const QString& from, const QString& to, const std::vector<long long>* onlyIn,
                const std::function<void(int)>& progress = {});
