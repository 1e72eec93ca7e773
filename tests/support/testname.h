#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

// A parameterised test's name from its case's text: letters and digits kept, each run of anything else
// one "_". The index in front keeps two cases apart whose texts differ only in blanks or punctuation.
inline std::string TestName(std::size_t index, std::string_view text)
{
    std::string name = "Case" + std::to_string(index);
    bool gap = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}
