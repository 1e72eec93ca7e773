#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Gramps starts a Python interpreter with its toolkit, which takes a few seconds alone and many times
// that on a machine busy with builds; its tests are given the time for several such runs
// (tests/gedcom/CMakeLists.txt).
inline constexpr int GrampsWait = 240000;

// What Gramps reads in a GEDCOM file, as lines that do not depend on ids or order: Gramps imports the
// file into a tree of its own and exports it as Gramps XML, and each part of each person, family and
// source of that (a name, an event with its date, place, citations and notes, a child, an attribute)
// becomes a line, people and families named by their names rather than their handles, beside the count
// of each kind of object; sorted. Beside it, what Gramps's import report finds wrong in the file, each
// complaint with the line it names but not that line's number; sorted. Throws std::runtime_error when
// Gramps fails.
struct GrampsReading {
    QStringList lines;
    QStringList complaints;
};
GrampsReading ReadWithGramps(const QString& gedcomPath);
// Only what the import report finds wrong, as above.
QStringList GrampsComplaints(const QString& gedcomPath);

// An empty file in the folder for each relative media path the GEDCOM text names, so that Gramps finds
// every file an export links to as it would beside the user's own file.
void StandInMedia(const QString& folder, const QByteArray& gedcom);

// Gramps's command line with its home in a scratch folder; stdout and stderr together. Throws
// std::runtime_error when it does not finish within GrampsWait.
struct GrampsRun {
    int status;
    QString output;
};
GrampsRun RunGramps(const QString& home, const QStringList& arguments);

// The second reader: the GEDCOM 5.5.1 grammar of libgedcom-perl, which lists each line it does not allow,
// without the file and the line's number; sorted. Throws std::runtime_error when perl does not finish.
QStringList GrammarComplaints(const QString& path);
bool GrammarMissing();
