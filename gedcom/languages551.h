#pragma once

#include <QString>

// The languages GEDCOM 5.5.1 names (its LANGUAGE_ID list, "English", "Serbo_Croa") and the language tags of
// 7.0 that say the same.
// The 5.5.1 name of a language given by its tag, or by a 5.5.1 name in any case; empty when 5.5.1 has none.
QString LanguageName551(const QString& language);
// The language tag of a 5.5.1 language name in any case; empty for a text that is none.
QString LanguageTag70(const QString& name);
