/*
 * Folds text for comparison and codes words by their sound with the Daitch-Mokotoff chart. A word
 * passes through FoldedText and plainLetters to become bare capitals, which DaitchMokotoff
 * consumes from left to right, one chart rule at a time, keeping a branch for each distinct
 * reading. SoundsAlikeKey splits a whole name into words and joins the first code of each. Nothing
 * is remembered between calls; the only shared data is the constant chart.
 */
#include "soundex.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// One line of the coding chart: the letters, then the code at the start of a word, before a vowel and
// anywhere else. "-" is no code; "a|b" are the two readings of an ambiguous sequence.
struct Rule {
    // Capitals only, to match what plainLetters delivers.
    std::string_view letters;
    std::string_view start;
    std::string_view beforeVowel;
    std::string_view other;
};

// Longer sequences first, so the first rule that matches is the longest.
constexpr Rule Rules[] = {
    {"SCHTSCH", "2", "4", "4"},  {"SCHTSH", "2", "4", "4"},      {"SCHTCH", "2", "4", "4"},
    {"SHTCH", "2", "4", "4"},    {"SHTSH", "2", "4", "4"},       {"STSCH", "2", "4", "4"},
    {"TTSCH", "4", "4", "4"},    {"ZHDZH", "2", "4", "4"},       {"SHCH", "2", "4", "4"},
    {"SCHT", "2", "43", "43"},   {"SCHD", "2", "43", "43"},      {"STCH", "2", "4", "4"},
    {"STRZ", "2", "4", "4"},     {"STRS", "2", "4", "4"},        {"STSH", "2", "4", "4"},
    {"SZCZ", "2", "4", "4"},     {"SZCS", "2", "4", "4"},        {"TTCH", "4", "4", "4"},
    {"TSCH", "4", "4", "4"},     {"TTSZ", "4", "4", "4"},        {"ZDZH", "2", "4", "4"},
    {"ZSCH", "4", "4", "4"},     {"CHS", "5", "54", "54"},       {"CSZ", "4", "4", "4"},
    {"CZS", "4", "4", "4"},      {"DRZ", "4", "4", "4"},         {"DRS", "4", "4", "4"},
    {"DSH", "4", "4", "4"},      {"DSZ", "4", "4", "4"},         {"DZH", "4", "4", "4"},
    {"DZS", "4", "4", "4"},      {"SCH", "4", "4", "4"},         {"SHT", "2", "43", "43"},
    {"SZT", "2", "43", "43"},    {"SHD", "2", "43", "43"},       {"SZD", "2", "43", "43"},
    {"TCH", "4", "4", "4"},      {"TRZ", "4", "4", "4"},         {"TRS", "4", "4", "4"},
    {"TSH", "4", "4", "4"},      {"TTS", "4", "4", "4"},         {"TTZ", "4", "4", "4"},
    {"TZS", "4", "4", "4"},      {"TSZ", "4", "4", "4"},         {"ZDZ", "2", "4", "4"},
    {"ZHD", "2", "43", "43"},    {"ZSH", "4", "4", "4"},         {"AI", "0", "1", "-"},
    {"AJ", "0", "1", "-"},       {"AY", "0", "1", "-"},          {"AU", "0", "7", "-"},
    {"CH", "5|4", "5|4", "5|4"}, {"CK", "5|45", "5|45", "5|45"}, {"CZ", "4", "4", "4"},
    {"CS", "4", "4", "4"},       {"DS", "4", "4", "4"},          {"DZ", "4", "4", "4"},
    {"DT", "3", "3", "3"},       {"EI", "0", "1", "-"},          {"EJ", "0", "1", "-"},
    {"EY", "0", "1", "-"},       {"EU", "1", "1", "-"},          {"FB", "7", "7", "7"},
    {"IA", "1", "-", "-"},       {"IE", "1", "-", "-"},          {"IO", "1", "-", "-"},
    {"IU", "1", "-", "-"},       {"KS", "5", "54", "54"},        {"KH", "5", "5", "5"},
    {"MN", "66", "66", "66"},    {"NM", "66", "66", "66"},       {"OI", "0", "1", "-"},
    {"OJ", "0", "1", "-"},       {"OY", "0", "1", "-"},          {"PF", "7", "7", "7"},
    {"PH", "7", "7", "7"},       {"RZ", "94|4", "94|4", "94|4"}, {"RS", "94|4", "94|4", "94|4"},
    {"SH", "4", "4", "4"},       {"SC", "2", "4", "4"},          {"ST", "2", "43", "43"},
    {"SD", "2", "43", "43"},     {"SZ", "4", "4", "4"},          {"TH", "3", "3", "3"},
    {"TS", "4", "4", "4"},       {"TC", "4", "4", "4"},          {"TZ", "4", "4", "4"},
    {"UI", "0", "1", "-"},       {"UJ", "0", "1", "-"},          {"UY", "0", "1", "-"},
    {"UE", "0", "-", "-"},       {"ZD", "2", "43", "43"},        {"ZH", "4", "4", "4"},
    {"ZS", "4", "4", "4"},       {"A", "0", "-", "-"},           {"B", "7", "7", "7"},
    {"C", "5|4", "5|4", "5|4"},  {"D", "3", "3", "3"},           {"E", "0", "-", "-"},
    {"F", "7", "7", "7"},        {"G", "5", "5", "5"},           {"H", "5", "5", "-"},
    {"I", "0", "-", "-"},        {"J", "1|4", "1|4", "1|4"},     {"K", "5", "5", "5"},
    {"L", "8", "8", "8"},        {"M", "6", "6", "6"},           {"N", "6", "6", "6"},
    {"O", "0", "-", "-"},        {"P", "7", "7", "7"},           {"Q", "5", "5", "5"},
    {"R", "9", "9", "9"},        {"S", "4", "4", "4"},           {"T", "3", "3", "3"},
    {"U", "0", "-", "-"},        {"V", "7", "7", "7"},           {"W", "7", "7", "7"},
    {"X", "5", "54", "54"},      {"Y", "1", "-", "-"},           {"Z", "4", "4", "4"},
};

// Shorter codes are filled up with zeros and longer ones cut: five digits followed by "43" make
// seven, of which six stay.
constexpr std::size_t CodeLength = 6;

// Y and J do not count as vowels here, so a sequence followed by one of them takes the code of the
// last column.
bool isVowel(char c)
{
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

// Tries the chart in its own order, which is what makes the match the longest. DaitchMokotoff uses
// the result without a null test: that holds because `at` is inside the word and each letter A to
// Z has a rule of its own, so none of the single-letter rules may be removed.
const Rule* longestAt(std::string_view letters, std::size_t at)
{
    const std::string_view rest = letters.substr(at);
    for (const Rule& rule : Rules)
        if (rest.starts_with(rule.letters)) return &rule;
    return nullptr;
}

// The letters A to Z of a word, upper case, accents dropped; anything else is left out.
std::string plainLetters(QStringView word)
{
    std::string letters;
    // The text is already folded to lower case, so testing a to z is enough. A letter that does
    // not decompose is lost: "Łódź" becomes "ODZ".
    for (const QChar c : FoldedText(word))
        if (c >= u'a' && c <= u'z') letters += static_cast<char>(c.unicode() - u'a' + 'A');
    return letters;
}

// One reading of the word as far as it has been coded; `digits` may run past CodeLength until the
// end.
struct Branch {
    std::string digits;
    // Stays valid when branches are copied or moved, because it points into the literals of the
    // chart.
    std::string_view last; // the code of the sequence before, "" after one without a code
};

} // namespace

// forEachWord in searchwords.h uses this only for texts plainWords cannot fold, so both must fold
// a letter alike, or the same word would compare differently depending on its neighbours.
QString FoldedText(QStringView text)
{
    // In pure ASCII nothing decomposes and case folding is plain lower case, so the shortcut gives
    // the same result as the long way.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) return text.toString().toLower();
    QString kept;
    // Splits an accented letter into its base and a combining mark, é into e and U+0301, so that
    // the loop can drop the mark. The compatibility form also opens ligatures such as ﬁ into two
    // letters.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) kept += c;
    return kept.toCaseFolded();
}

QStringList DaitchMokotoff(QStringView word)
{
    const std::string letters = plainLetters(word);
    if (letters.empty()) return {};
    // One empty branch to start from; with none, the loops below would have nothing to extend.
    std::vector<Branch> branches{{}};
    for (std::size_t at = 0; at < letters.size();) {
        const Rule& rule = *longestAt(letters, at);
        const std::size_t next = at + rule.letters.size();
        // The start column depends on the position alone, even when a vowel follows. At the end of
        // the word there is no next letter, so the last column applies.
        const std::string_view column = at == 0                                           ? rule.start
                                        : next < letters.size() && isVowel(letters[next]) ? rule.beforeVowel
                                                                                          : rule.other;
        const std::size_t bar = column.find('|');
        // Without a bar the second reading is empty and is skipped below; "-" is not empty and
        // still goes through, as it has to reset `last`.
        const std::array<std::string_view, 2> readings{column.substr(0, bar), bar == std::string_view::npos
                                                                                  ? std::string_view()
                                                                                  : column.substr(bar + 1)};
        std::vector<Branch> grown;
        // Branches outside, readings inside: the first branch is thus the one that took the first
        // reading throughout, and its code comes out first, as SoundsAlikeKey relies on.
        for (const Branch& branch : branches) {
            for (const std::string_view reading : readings) {
                if (reading.empty()) continue;
                Branch b = branch;
                // Codes are compared whole, not digit by digit: in ASTT the T (3) after ST (43) is
                // still written, giving 043300.
                const std::string_view code = reading == "-" ? std::string_view() : reading;
                // A sequence coded like the one before it is coded once; one without a code parts them.
                if (code != b.last) b.digits += code;
                b.last = code;
                // Branches equal in digits and last code would grow alike from here on, so one is
                // enough. Equal digits with a different last code must both stay, since the next
                // sequence may be dropped in only one of them.
                if (std::none_of(grown.begin(), grown.end(),
                                 [&](const Branch& g) { return g.digits == b.digits && g.last == b.last; }))
                    grown.push_back(std::move(b));
            }
        }
        branches = std::move(grown);
        at = next;
        // Digits are only ever appended, so letters after the sixth digit of the shortest branch
        // cannot change a code.
        if (std::all_of(branches.begin(), branches.end(),
                        [](const Branch& b) { return b.digits.size() >= CodeLength; }))
            break;
    }
    QStringList codes;
    for (Branch& branch : branches) {
        branch.digits.resize(CodeLength, '0');
        const QString code = QString::fromLatin1(branch.digits.data(), static_cast<qsizetype>(CodeLength));
        // Branches that differed only after the sixth digit are the same once cut.
        if (!codes.contains(code)) codes.append(code);
    }
    return codes;
}

// O'Brien is two words here, O and Brien, and its key is "000000 796000".
QString SoundsAlikeKey(QStringView name)
{
    QStringList key;
    qsizetype from = -1;
    // Runs one step past the end, so that a word reaching the end of the name is closed too.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool letter = i < name.size() && name[i].isLetterOrNumber();
        if (letter && from < 0) from = i;
        if (!letter && from >= 0) {
            const QStringList codes = DaitchMokotoff(name.mid(from, i - from));
            // A word without letters A to Z, such as a number, has no code and leaves no gap in
            // the key.
            if (!codes.isEmpty()) key.append(codes.first());
            from = -1;
        }
    }
    return key.join(u' ');
}
