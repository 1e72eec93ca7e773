#pragma once

#include "recordlayout.h"

#include <QString>
#include <algorithm>
#include <vector>

// What import and export agree on about the links between individuals and families.

// A real individual named like a parent or partner the file does not give is told apart like any second
// individual of one name.
inline const QString UnknownPartner = QString::fromLatin1(UnknownRelativeName);
// No person or family.
inline constexpr int NoOne = -1;
// The TYPE of the EVEN that ends a marriage without saying it was a divorce.
inline const QString MarriageEndedType = QStringLiteral("Marriage ended");

// For each owner (a person, a family), a list of ints, all the lists in one vector: millions of small
// lists cost two ints each beside their items.
struct ListsByOwner {
    std::vector<int> start{0};
    std::vector<int> items;

    int size(int owner) const
    {
        return start[static_cast<size_t>(owner) + 1] - start[static_cast<size_t>(owner)];
    }
    const int* begin(int owner) const { return items.data() + start[static_cast<size_t>(owner)]; }
    const int* end(int owner) const { return items.data() + start[static_cast<size_t>(owner) + 1]; }
    // The item's place in the owner's list, or -1.
    qsizetype indexOf(int owner, int item) const
    {
        const int* it = std::find(begin(owner), end(owner), item);
        return it == end(owner) ? -1 : it - begin(owner);
    }
    // Ends the list of the next owner, when the lists are filled owner by owner in order.
    void close() { start.push_back(static_cast<int>(items.size())); }
};

// The lists of `owners` owners from pairs of owner and item that `each` gives, twice, to the function it
// is called with; each owner's items in the order given.
template <typename Each>
ListsByOwner ListsOf(int owners, const Each& each)
{
    ListsByOwner lists;
    lists.start.assign(static_cast<size_t>(owners) + 1, 0);
    each([&](int owner, int) { ++lists.start[static_cast<size_t>(owner) + 1]; });
    for (size_t k = 1; k < lists.start.size(); ++k)
        lists.start[k] += lists.start[k - 1];
    lists.items.resize(static_cast<size_t>(lists.start.back()));
    std::vector<int> fill(lists.start.begin(), lists.start.end() - 1);
    each([&](int owner, int item) { lists.items[static_cast<size_t>(fill[static_cast<size_t>(owner)]++)] = item; });
    return lists;
}
