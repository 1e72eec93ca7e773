#include "sametext.h"

#include <QString>

#include <algorithm>

bool SameText(QByteArrayView utf8, QStringView text)
{
    // Most texts are ASCII and are compared in place. An ASCII byte is a character of its own in UTF-8,
    // so the rest from the first other byte on reads the same alone as within the whole.
    const qsizetype common = std::min(utf8.size(), text.size());
    qsizetype i = 0;
    while (i < common && static_cast<uchar>(utf8[i]) < 0x80 && text[i].unicode() == static_cast<uchar>(utf8[i]))
        ++i;
    if (i == utf8.size()) return i == text.size();
    if (static_cast<uchar>(utf8[i]) < 0x80) return false;
    return QString::fromUtf8(utf8.sliced(i)) == text.sliced(i);
}
