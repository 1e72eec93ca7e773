#pragma once

#include <QString>

// The forms of GEDCOM 7.0 values that its conversion holds lines to.
// A character of an id or of an extension tag.
bool IsIdChar70(QChar c);
// An extension tag: _ and capital letters, digits or _.
bool IsExtensionTag70(const QString& tag);
// The extension tag made of a tag: _ before it, its other characters in that form.
QString ExtensionTag70(const QString& tag);
bool IsLanguage70(const QString& text);
bool IsMediaType70(const QString& text);
bool IsUri70(const QString& text);
// The media type of a 5.5.1 format: a known one's, a media type as it is, another as application/x-.
QString MediaTypeOf70(const QString& form);
