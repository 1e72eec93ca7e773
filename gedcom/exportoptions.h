#pragma once

#include <QString>
#include <optional>

// The GEDCOM versions an export can write.
enum class GedcomVersion { V551, V70 };

// "5.5.1" or "7.0", as the command takes them and a header names them.
QString GedcomVersionName(GedcomVersion version);
std::optional<GedcomVersion> GedcomVersionNamed(const QString& name);

// What an export is asked to write beyond the family file itself, the same from the command and from
// the window.
struct ExportOptions {
    GedcomVersion version = GedcomVersion::V551;
};
