#pragma once

#include <QString>
#include <QStringList>

// What every writer of a family file keeps, read from the file with SQL alone: a sound file; a Name
// in every record; Father and Mother both set or both Null; each relation's names filling its first
// slots without a gap; no period beside a Null spouse; no empty or blank name in a slot. One line per
// breach, none for a sound family.
QStringList fileOracle(const QString& path);
