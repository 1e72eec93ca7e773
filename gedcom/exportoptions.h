#pragma once

#include <QString>
#include <optional>

// What an export is asked to write, beside the family file itself.

// The GEDCOM version written.
enum class GedcomVersion { V551, V70 };

// How the people who may still be alive are written: as they are, as "Living" with the surname only,
// with the name only, or not at all.
enum class LivingPrivacy { Include, Surname, Name, Omit };

struct ExportOptions {
    GedcomVersion version = GedcomVersion::V551;
    LivingPrivacy living = LivingPrivacy::Include;
};

// "5.5.1" or "7.0", as the command takes them and a header names them.
QString GedcomVersionName(GedcomVersion version);
std::optional<GedcomVersion> GedcomVersionNamed(const QString& name);

// "include", "surname", "name" or "omit", as the command takes them.
QString LivingPrivacyName(LivingPrivacy privacy);
std::optional<LivingPrivacy> LivingPrivacyNamed(const QString& name);
