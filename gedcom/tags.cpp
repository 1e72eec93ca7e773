/*
 * Makes one QString per row of TagTable on first use and returns them by the tag's number.
 */
#include "tags.h"

const QString& TagText(Tag tag)
{
    static const auto texts = [] {
        std::array<QString, tagtable::Rows> made;
        for (int i = 0; i < tagtable::Rows; ++i)
            made[static_cast<size_t>(i)] = QString::fromLatin1(TagTable[i].text);
        return made;
    }();
    return texts[static_cast<size_t>(tag)];
}
