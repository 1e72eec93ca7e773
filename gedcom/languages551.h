#pragma once

#include <QString>

// The languages GEDCOM 5.5.1 names (its LANGUAGE_ID list, "English", "Serbo_Croa") and the language tags of
// 7.0 that say the same.
// The 5.5.1 name of a language given by its tag, or by a 5.5.1 name in any case; empty when 5.5.1 has none.
QString LanguageName551(const QString& language);
