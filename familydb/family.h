#pragma once

#include "recordset.h"

#include <QString>
#include <QStringList>
#include <memory>

// The one open family file and its one recordset; the recordset's current record is the individual
// shown in the main window.
extern std::unique_ptr<Database> FamilyDb;
extern std::unique_ptr<Recordset> IndividualSet;

// Closes what is open, takes the writer's lock on the file (held until CloseDB), then opens the file
// and its recordset, first record current. Throws FamilyFileInUse when another Quendry holds the file.
// On any other failure nothing stays open and the result is false; the caller tells the user "Can't
// open database." and may add OpenDBFailure().
bool OpenDB(const QString& DBName);
// Why the last OpenDB failed, a sentence for the user ("The file is not a family file. (...)");
// empty after one that succeeded.
const QString& OpenDBFailure();
bool FindIndividual(const QString& name);
void CreateIndividual(const QString& name);
void GoToLastModified();
// One transaction: a crash leaves all or nothing. Ends with no current record.
void DeleteAllRecords();
// Every Name in recordset order; the current record stays current. Needs one.
QStringList GetAllNames();
bool IsDBOpen();
void CloseDB() noexcept;
