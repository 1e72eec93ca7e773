#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

// The names that start with a prefix, ASCII letters in either case (as SQL's LIKE compares them), found
// through the name index: a range of the index for each way of writing the prefix's first letters, and
// the LIKE pattern that keeps, from those ranges, the names that start with the whole prefix.
struct NameRange {
    std::string low;
    // Every name below it; none when no text is greater than every text starting with `low`.
    std::optional<std::string> high;
};

struct PrefixSearch {
    std::vector<NameRange> ranges;
    std::string pattern; // for LIKE ... ESCAPE '\'
};

PrefixSearch prefixSearch(const QString& prefix);
