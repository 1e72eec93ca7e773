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
    return std::nullopt;
}
