/*
 * Trims spaces from a text and finds its last word by growing a tail from the right.
 */
#include "names.h"

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString GetSurname(const QString& name)
{
    if (name.isEmpty()) return QString();
    const qsizetype trimmedLength = TrimBlanks(name).size();
    QString tail;
    // For "Ann Lee" the tail grows until k is 4 and " Lee" starts with a space.
    for (qsizetype k = 1;; ++k) {
        tail = name.right(k);
        if (tail.startsWith(QLatin1Char(' ')) || k >= trimmedLength) return tail;
    }
}
