#pragma once

#include <QString>
#include <optional>

// The lines a GEDCOM import adds to a remark that name relatives the columns had no room or no place
// for: "Further spouses: A, B", "Further children: A, B", "Also the child of A and B" (or of A), "Married A: …",
// "Marriage to A ended" and "Marriage to A ended: …". A rename follows them as it follows the slots.

// How the named relative stands to the record whose remark holds the line.
enum class Kin { Parent, Spouse, Child, Sibling };
constexpr unsigned kinBit(Kin kin)
{
    return 1u << static_cast<unsigned>(kin);
}
constexpr unsigned AllKin =
    kinBit(Kin::Parent) | kinBit(Kin::Spouse) | kinBit(Kin::Child) | kinBit(Kin::Sibling);

struct ImportLineMention {
    Kin kin;
    int count;       // how often the line names the relative
    QString renamed; // the line with each of those mentions renamed
};

// The import's line naming `from`, with `to` in its place; nullopt for any other line.
std::optional<ImportLineMention> ImportLineNaming(const QString& line, const QString& from,
                                                  const QString& to);

// How often the remark's import lines name `name` as a relative of this kind.
int ImportLineMentions(const QString& remark, const QString& name, Kin kin);

// The remark with `from` renamed `to` in the import lines of the kinds given (kinBit), every other
// line as it was.
QString RenameInImportLines(const QString& remark, const QString& from, const QString& to, unsigned kinds);
