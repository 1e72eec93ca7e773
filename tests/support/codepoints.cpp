/*
 * Walks the code points upward, gathers them into blocks of `run` and turns each block into four
 * texts.
 */
#include "codepoints.h"

std::vector<QString> EveryCodePoint(int run)
{
    std::vector<QString> texts;
    std::vector<char32_t> points;
    const auto flush = [&] {
        const QString block = QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
        texts.push_back(block);
        texts.push_back(u'a' + block + QString(16, u'b'));
        texts.push_back(QChar(0xE9) + block + QString(16, u'b'));
        texts.push_back(QString(17, u'a') + block + QString(40, u'b'));
        points.clear();
    };
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are no scalar values, so one block can run from U+D7FF straight on to U+E000.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        points.push_back(c);
        if (static_cast<int>(points.size()) == run) flush();
    }
    if (!points.empty()) flush();
    return texts;
}
