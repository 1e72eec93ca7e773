#pragma once

#include <QString>

// Removes space characters, and only those, from both ends: other blanks are part of what was typed.
QString TrimBlanks(const QString& text);
// The last word of a name with the space in front of it, or the whole name when it is one word: the
// prefill of the entry dialogs' name boxes, so the user types the given name in front of it.
QString GetSurname(const QString& name);
