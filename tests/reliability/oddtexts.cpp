/*
 * Holds the two tables behind a parameterised round-trip test, which stores the decoy names first,
 * then one awkward text as a new record, and expects that text exactly once among the names, so no
 * case may equal a decoy.
 */
#include "oddtexts.h"

// Taken as a LIKE pattern, J_hn would match both John and Jxhn here, and % would match every
// entry.
const std::vector<QString> OddTextDecoys = {
    QStringLiteral("John"),    QStringLiteral("Jxhn"),     QString::fromUtf8("Jos\xC3\xA9"),
    QStringLiteral("smith"),   QStringLiteral("anything"), QStringLiteral("a"),
    QStringLiteral(""),        QStringLiteral(" "),        QStringLiteral("C:\\Path\\Name"),
    QStringLiteral("O'Brien"), QStringLiteral("tab here")};

// Each label becomes a gtest parameter name, so it must be unique and use only letters, digits and
// underscores. The last literal is split before its e because a hex escape takes in every hex
// digit that follows.
const std::vector<OddText> OddTextCases = {
    {"quotes", QStringLiteral("O'Brien \"Jack\" `x`")},
    {"sql", QStringLiteral("Robert'); DROP TABLE Individual;--")},
    {"percent", QStringLiteral("%")},
    {"percent_in_name", QStringLiteral("100% Smith")},
    {"underscore", QStringLiteral("J_hn")},
    {"backslashes", QStringLiteral("C:\\Path\\n\\\\Name\\")},
    {"emoji", QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                                "Family \xF0\x9F\x98\x80")},
    {"combining_marks", QString::fromUtf8("Jose\xCC\x81 Zo\xC3\xAB Nguye\xCC\x82\xCC\x83n")},
    {"hebrew", QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\x9B\xD7\x94\xD7\x9F")},
    {"arabic_with_marks",
     QString::fromUtf8(
         "\xE2\x80\x8F\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A\xE2\x80\x8E 2")},
    {"control_characters", QString::fromUtf8("tab\there\x01\x1f\x7f\r\nline")},
    {"nul_inside", QStringLiteral("before") + QChar(0) + QStringLiteral("after")},
    {"surrounding_blanks", QStringLiteral("  Smith  ")},
    {"a_tilde_and_16_more", QString::fromUtf8("JO\xC3\x83O DA SILVA SANTOS")},
    {"ten_thousand", QString(10000, QLatin1Char('x'))},
    {"ten_thousand_mixed", QString::fromUtf8("\xD7\xA9\xF0\x9F\x98\x80"
                                             "e\xCC\x81%_\\'")
                               .repeated(1000)
                               .left(10000)},
};
