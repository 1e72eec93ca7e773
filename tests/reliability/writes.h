#pragma once

#include "listsfake.h"
#include "relations.h"

#include <QString>
#include <QStringList>
#include <random>

// The kinds of write the program makes to a family file.
enum class WriteKind { Field, Slot, Create, Delete, DeleteAll };
constexpr WriteKind AllWriteKinds[] = {WriteKind::Field, WriteKind::Slot, WriteKind::Create,
                                       WriteKind::Delete, WriteKind::DeleteAll};
const char* writeKindName(WriteKind kind);

// A kind of write for the open family file: only Create when it is empty, DeleteAll rarely.
WriteKind chooseWriteKind(std::mt19937& rng);
// Makes one write of the kind through the family-file layer, its target and values drawn from rng; on
// a file that holds the same rows, the same rng state makes the same write. Needs at least one record
// for every kind but Create. Leaves the written record current where one remains.
void makeWrite(WriteKind kind, std::mt19937& rng);
