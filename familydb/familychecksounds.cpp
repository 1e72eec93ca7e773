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
void FamilyCheck::findSoundsAlike()
{
    struct Entry {
        std::uint32_t key;
        std::uint32_t year;
        std::uint32_t record;
        bool operator<(const Entry& o) const
        {
            return key != o.key ? key < o.key : year != o.year ? year < o.year : record < o.record;
        }
    };
    SoundsKeys keys;
    std::unordered_map<std::string, std::uint32_t> keyIds;
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        const Record& r = m_records[i];
        if (r.birth == 0) continue;
        const std::string& key = keys.key(m_names.text(r.name));
        if (key.empty()) continue;
        const std::uint32_t id = keyIds.emplace(key, static_cast<std::uint32_t>(keyIds.size())).first->second;
        entries.push_back({id, r.birth / Years, i});
    }
    keyIds = {};
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> refs;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> found;
    std::string firstKey;
    for (std::size_t from = 0; from < entries.size();) {
        std::size_t to = from + 1;
        bool textsDiffer = false;
        for (; to < entries.size() && entries[to].key == entries[from].key &&
               entries[to].year <= entries[from].year + 2;
             ++to)
            textsDiffer |= m_records[entries[to].record].name != m_records[entries[from].record].name;
        // Names that differ only by case, accents or blanks are told in their own group.
        bool differ = false;
        if (textsDiffer) {
            firstKey = NameKey(m_names.text(m_records[entries[from].record].name));
            for (std::size_t k = from + 1; k < to && !differ; ++k)
                differ = NameKey(m_names.text(m_records[entries[k].record].name)) != firstKey;
        }
        if (differ) {
            refs.clear();
            for (std::size_t k = from; k < to; ++k)
                refs.push_back(entries[k].record);
            std::sort(refs.begin(), refs.end());
            found.emplace_back(refs.front(), refs);
        }
        from = to;
    }
    std::sort(found.begin(), found.end());
    for (const auto& [first, records] : found)
        addWithRefs(FindingKind::SoundsAlike, Mendable::No, first, records);
}
