#include "familycheck.h"
#include "familycheckparts.h"
#include "soundex.h"

#include <algorithm>
#include <string>
#include <unordered_map>

using namespace checkparts;

namespace
{

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// SoundsAlikeKey of a name's UTF-8 text. A family of a million people has few distinct words in its
// names, so each word is coded once.
class SoundsKeys
{
public:
    const std::string& key(std::string_view utf8)
    {
        m_key.clear();
        if (std::any_of(utf8.begin(), utf8.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            m_key = SoundsAlikeKey(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))
                        .toStdString();
            return m_key;
        }
        for (std::size_t at = 0; at < utf8.size();) {
            if (!isAsciiAlnum(utf8[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < utf8.size() && isAsciiAlnum(utf8[end]))
                ++end;
            const std::string& code = wordCode(utf8.substr(at, end - at));
            if (!code.empty()) {
                if (!m_key.empty()) m_key += ' ';
                m_key += code;
            }
            at = end;
        }
        return m_key;
    }

private:
    const std::string& wordCode(std::string_view word)
    {
        m_word.assign(word);
        auto found = m_codes.find(m_word);
        if (found == m_codes.end()) {
            const QStringList codes =
                DaitchMokotoff(QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
            found =
                m_codes.emplace(m_word, codes.isEmpty() ? std::string() : codes.first().toStdString()).first;
        }
        return found->second;
    }

    std::unordered_map<std::string, std::string> m_codes;
    std::string m_word;
    std::string m_key;
};

} // namespace

// Spellings of one name vary from record to record, but so many people share a name that sounding alike
// alone says little: only records of people born within two years of one another are put side by side.
// Each line holds the records of one key whose births all lie within two years of the first, so that no
// record is on two lines.
std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> FamilyCheck::soundsAlike() const
{
    // The records go into one bucket per key, in record order, each as its birth year above its index;
    // sorting a bucket then orders it by year.
    SoundsKeys keys;
    std::unordered_map<std::string, std::uint32_t> keyIds;
    std::vector<std::uint32_t> keyOf;
    std::vector<std::uint64_t> born;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        const Record& r = m_records[i];
        if (r.birth == 0) continue;
        const std::string& key = keys.key(m_names.text(r.name));
        if (key.empty()) continue;
        keyOf.push_back(keyIds.emplace(key, static_cast<std::uint32_t>(keyIds.size())).first->second);
        born.push_back(std::uint64_t(r.birth / Years) << 32 | i);
    }
    std::vector<std::uint32_t> bucketEnds(keyIds.size() + 1, 0);
    keyIds = {};
    for (const std::uint32_t k : keyOf)
        ++bucketEnds[k + 1];
    for (std::size_t k = 1; k < bucketEnds.size(); ++k)
        bucketEnds[k] += bucketEnds[k - 1];
    std::vector<std::uint64_t> sorted(born.size());
    {
        std::vector<std::uint32_t> next(bucketEnds.begin(), bucketEnds.end() - 1);
        for (std::size_t e = 0; e < born.size(); ++e)
            sorted[next[keyOf[e]]++] = born[e];
    }
    keyOf = {};
    born = {};
    const auto yearOf = [&](std::size_t e) { return static_cast<std::uint32_t>(sorted[e] >> 32); };
    const auto nameOf = [&](std::size_t e) { return m_records[static_cast<std::uint32_t>(sorted[e])].name; };
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> found;
    std::string firstKey;
    for (std::size_t k = 0; k + 1 < bucketEnds.size(); ++k) {
        const std::size_t end = bucketEnds[k + 1];
        if (end - bucketEnds[k] < 2) continue;
        std::sort(sorted.begin() + bucketEnds[k], sorted.begin() + static_cast<std::ptrdiff_t>(end));
        for (std::size_t from = bucketEnds[k]; from < end;) {
            std::size_t to = from + 1;
            bool textsDiffer = false;
            for (; to < end && yearOf(to) <= yearOf(from) + 2; ++to)
                textsDiffer |= nameOf(to) != nameOf(from);
            // Names that differ only by case, accents or blanks are told in their own group.
            bool differ = false;
            if (textsDiffer) {
                firstKey = NameKey(m_names.text(nameOf(from)));
                for (std::size_t e = from + 1; e < to && !differ; ++e)
                    differ = NameKey(m_names.text(nameOf(e))) != firstKey;
            }
            if (differ) {
                std::vector<std::uint32_t> records;
                for (std::size_t e = from; e < to; ++e)
                    records.push_back(static_cast<std::uint32_t>(sorted[e]));
                std::sort(records.begin(), records.end());
                found.emplace_back(records.front(), std::move(records));
            }
            from = to;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}
