#pragma once

#include <QByteArrayView>

// Whether the bytes are UTF-8 that QString::fromUtf8 reads into characters which give the very same
// bytes back: well formed, no surrogate, no byte-order mark and no non-character, which some readers
// treat apart. Such bytes can be kept, compared and written as they are instead of as a QString.
inline bool IsPlainUtf8(QByteArrayView utf8)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > n) return false;
        char32_t code = c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF || (code >= 0xFDD0 && code <= 0xFDEF) ||
            (code & 0xFFFE) == 0xFFFE)
            return false;
        i += length;
    }
    return true;
}
