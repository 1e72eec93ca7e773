#pragma once

#include "familyrecords.h"
#include "importer.h"

#include <QByteArray>
#include <QString>

// A GEDCOM file around the given record lines: a 5.5.1 header declaring `charset`, the lines, TRLR.
// Lines are joined by LF.
QByteArray Gedcom(const QString& records, const QString& charset = QStringLiteral("UTF-8"));
ImportResult ImportText(const QString& records);
// The single record of that name, which the test expects to exist.
const IndividualRecord& Named(const ImportResult& result, const QString& name);
QByteArray Sample(const QString& fileName);
QString SamplePath(const QString& fileName);
