#pragma once

#include "importlines.h"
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

// The records, up to `limit` of them, that name `name` as father, mother or relative: a name no record
// bears may still be held there, and a record renamed to it would become the one those mentions mean.
QStringList RecordsNaming(Database& db, const QString& name, int limit);

// A mention of the old name that a rename left as it was, since it may mean another individual of
// that name.
struct LeftMention {
    enum class Why {
        NoneLists,    // no record of the old name lists the holder in return
        SeveralList,  // more than one record of the old name lists the holder
        NamedTwice,   // the holder names the old name more than once in that relation
        HolderShared, // another record bears the holder's name too, so whom a list means is not known
    };
    long long rowid; // the record holding the mention
    QString holder;  // its name
    Kin kin;         // what the old name is to the holder
    Why why;
};

// "Cy Lee names Ann Lee as a brother or sister; no individual named Ann Lee lists Cy Lee."
QString DescribeLeft(const LeftMention& left, const QString& oldName);

struct RenameOutcome {
    std::vector<LeftMention> left; // the first LeftListed of them, in rowid order
    long long leftCount = 0;
    static constexpr std::size_t LeftListed = 200;
};

// Gives the record the new name (trimmed) and puts it in place of the old one wherever the old name
// means this record, in one transaction: Father, Mother, every relation slot, the families kept from an
// import and the lines the import added to remarks. When the old name is borne by this record alone,
// every mention means it. When another record bears it too, a mention is changed only where this
// record lists the holder in return and no other bearer does; the rest is left and returned with the
// reason. An empty old name is no mention of anyone: only the record's own name changes.
// progress, when given, hears the share of the family done, in per mille.
RenameOutcome RenameIndividual(Database& db, long long rowid, const QString& newName,
                               const std::function<void(int)>& progress = {});

// Inside a transaction: every Father, Mother and relation slot holding `from` gets `to`; only in the
// given records when onlyIn is not null. The number of records changed.
int ReplaceName(Database& db, const QString& from, const QString& to, const std::vector<long long>* onlyIn,
                const std::function<void(int)>& progress = {});
