/*
 * Turns export options into their words and back; each reverse lookup compares with the forward
 * function's result, so a spelling stands in one place.
 */
#include "exportoptions.h"

QString GedcomVersionName(GedcomVersion version)
{
    return version == GedcomVersion::V70 ? QStringLiteral("7.0") : QStringLiteral("5.5.1");
}

std::optional<GedcomVersion> GedcomVersionNamed(const QString& name)
{
    for (const GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
        if (name == GedcomVersionName(v)) return v;
    }
    // The match is exact: "7" or "5.5" ends here.
    return std::nullopt;
}

QString LivingPrivacyName(LivingPrivacy privacy)
{
    // Indexed by the enumerator's value, so the order must stay that of LivingPrivacy: Name is 2
    // and gives "name".
    static const char* const names[] = {"include", "surname", "name", "omit"};
    return QString::fromLatin1(names[static_cast<int>(privacy)]);
}

std::optional<LivingPrivacy> LivingPrivacyNamed(const QString& name)
{
    for (const LivingPrivacy p : {LivingPrivacy::Include, LivingPrivacy::Surname, LivingPrivacy::Name, LivingPrivacy::Omit}) {
        if (name == LivingPrivacyName(p)) return p;
    }
    return std::nullopt;
}
