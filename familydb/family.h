#pragma once

#include "recordset.h"

#include <QString>
#include <QStringList>
#include <memory>

// The one open family file and its one recordset; the recordset's current record is the individual
// shown in the main window.
extern std::unique_ptr<Database> FamilyDb;
extern std::unique_ptr<Recordset> IndividualSet;

// Closes what is open, takes the writer's lock on the file (held until CloseDB; none for a file that
// opens read-only), then opens the file and its recordset, first record current. Throws FamilyFileInUse
// when another Quendry holds the file. On any other failure nothing stays open and the result is false;
// the caller tells the user "Can't open database." and may add OpenDBFailure().
bool OpenDB(const QString& DBName, Database::Access access = Database::Access::AsTheFileAllows);
// Why the last OpenDB failed, a sentence for the user ("The file is not a family file. (...)");
// empty after one that succeeded.
const QString& OpenDBFailure();
// The first record whose Name equals the name becomes current: true. False when there is none, and the
// current record stays.
bool FindIndividual(const QString& name);
// Adds a record holding only this Name and makes it current.
void CreateIndividual(const QString& name);
// Makes the record last added or changed current.
void GoToLastModified();
// One transaction: a crash leaves all or nothing. Ends with no current record.
void DeleteAllRecords();
// Every Name in recordset order; the current record stays current. Needs one.
QStringList GetAllNames();
// True while a family file and its recordset are open.
bool IsDBOpen();
// How many files OpenDB has opened so far: work kept for one opening is never taken for another's.
unsigned long long FamilyFileOpenings();
// Closes the recordset, then the file, then lets the writer's lock go.
void CloseDB() noexcept;
