#include "familychecknames.h"

#include <QChar>
#include <algorithm>
#include <bit>
#include <functional>

namespace
{

std::uint32_t hashOf(std::string_view text)
{
    const std::size_t h = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Blanks are the ones a keyboard types into a name box: space and tab.
void collapsedLower(std::string_view text, std::string& key)
{
    key.clear();
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !key.empty()) key += ' ';
        blank = false;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

// NameKey into a text that the caller keeps, so that a loop over millions of names allocates none.
void nameKey(std::string_view utf8, std::string& key)
{
    if (isAscii(utf8)) return collapsedLower(utf8, key);
    const QString decomposed = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
                                   .normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        kept += c.isSpace() ? QChar(u' ') : c;
    }
    const QByteArray folded = kept.toCaseFolded().toUtf8();
    collapsedLower(std::string_view(folded.constData(), static_cast<std::size_t>(folded.size())), key);
}

} // namespace

std::string NameKey(std::string_view utf8)
{
    std::string key;
    nameKey(utf8, key);
    return key;
}

// Inline for the loop below: in a position-independent library the compiler calls, rather than
// inlines, a function it is not told it may inline.
inline NameId NameTable::intern(std::string_view utf8, std::uint64_t hash)
{
    const std::size_t mask = m_lookup.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t entry = m_lookup[at];
        if (entry == 0) {
            const NameId id = static_cast<NameId>(size());
            m_arena.append(utf8);
            m_offsets.push_back(static_cast<std::uint32_t>(m_arena.size()));
            m_lookup[at] = hash << 32 | (id + 1);
            return id;
        }
        if (entry >> 32 == hash && text(static_cast<NameId>(entry & 0xffffffff) - 1) == utf8)
            return static_cast<NameId>(entry & 0xffffffff) - 1;
    }
}

void NameTable::intern(const std::string_view* texts, NameId* ids, std::size_t count)
{
    while (m_lookup.size() < 2 * (size() + count))
        grow();
    // A lookup that finds its name waits on three places far apart: its place in the lookup, the
    // name's offset and the name's text. Each of them is fetched for all the texts at once, so that the
    // waits overlap; each lookup then finds its lines in the cache.
    const std::size_t mask = m_lookup.size() - 1;
    std::uint64_t hashes[256];
    NameId found[256];
    for (std::size_t from = 0; from < count; from += std::size(hashes)) {
        const std::size_t to = std::min(count, from + std::size(hashes));
        for (std::size_t i = from; i < to; ++i) {
            hashes[i - from] = hashOf(texts[i]);
            __builtin_prefetch(&m_lookup[hashes[i - from] & mask]);
        }
        for (std::size_t i = from; i < to; ++i) {
            const std::uint64_t entry = m_lookup[hashes[i - from] & mask];
            found[i - from] = entry >> 32 == hashes[i - from] && entry != 0
                                  ? static_cast<NameId>(entry & 0xffffffff) - 1
                                  : NoName;
            if (found[i - from] != NoName) __builtin_prefetch(&m_offsets[found[i - from]]);
        }
        for (std::size_t i = from; i < to; ++i) {
            if (found[i - from] != NoName) __builtin_prefetch(m_arena.data() + m_offsets[found[i - from]]);
        }
        for (std::size_t i = from; i < to; ++i)
            ids[i] = intern(texts[i], hashes[i - from]);
    }
}

QString NameTable::qtext(NameId id) const
{
    const std::string_view t = text(id);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

NameId NameTable::find(std::string_view utf8) const
{
    if (m_lookup.empty()) return NoName;
    const std::uint64_t hash = hashOf(utf8);
    const std::size_t mask = m_lookup.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t entry = m_lookup[at];
        if (entry == 0) return NoName;
        if (entry >> 32 == hash && text(static_cast<NameId>(entry & 0xffffffff) - 1) == utf8)
            return static_cast<NameId>(entry & 0xffffffff) - 1;
    }
}

void NameTable::freeLookup()
{
    m_lookup = {};
}

void NameTable::grow()
{
    std::vector<std::uint64_t> bigger(std::max<std::size_t>(1024, m_lookup.size() * 2), 0);
    const std::size_t mask = bigger.size() - 1;
    for (const std::uint64_t entry : m_lookup) {
        if (entry == 0) continue;
        std::size_t at = (entry >> 32) & mask;
        while (bigger[at] != 0)
            at = (at + 1) & mask;
        bigger[at] = entry;
    }
    m_lookup.swap(bigger);
}

std::vector<std::vector<NameId>> NameTable::alikeGroups()
{
    // The key of every name is only hashed; equal hashes are confirmed with the keys themselves.
    std::vector<std::uint32_t> keyHashes(size());
    std::string key;
    for (NameId id = 0; id < size(); ++id) {
        nameKey(text(id), key);
        keyHashes[id] = hashOf(key);
    }
    std::vector<std::uint32_t> heads(std::max<std::size_t>(1024, std::bit_ceil(2 * size())), 0);
    const std::size_t mask = heads.size() - 1;
    std::vector<std::pair<NameId, NameId>> members; // head, member
    for (NameId id = 0; id < size(); ++id) {
        key.clear();
        for (std::size_t at = keyHashes[id] & mask;; at = (at + 1) & mask) {
            const std::uint32_t entry = heads[at];
            if (entry == 0) {
                heads[at] = id + 1;
                break;
            }
            if (keyHashes[entry - 1] != keyHashes[id]) continue;
            if (key.empty()) key = NameKey(text(id));
            if (NameKey(text(entry - 1)) == key) {
                members.emplace_back(entry - 1, id);
                break;
            }
        }
    }
    std::sort(members.begin(), members.end());
    std::vector<std::vector<NameId>> groups;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i == 0 || members[i].first != members[i - 1].first) groups.push_back({members[i].first});
        groups.back().push_back(members[i].second);
    }
    return groups;
}
