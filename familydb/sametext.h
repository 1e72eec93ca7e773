#pragma once

#include <QByteArrayView>
#include <QStringView>

// True when the UTF-8 bytes, read as QString::fromUtf8 reads them (a byte that is no character becomes
// U+FFFD), are the text. Qt 6.4.2 compares UTF-8 with UTF-16 wrongly: two equal texts holding U+00C3
// followed by 16 or more code units differ there. So the bytes are read into UTF-16 and compared as
// UTF-16. Every comparison of UTF-8 with a QString goes through here; the build refuses the mixed
// operators of QString (QString == const char*, QString == QByteArray).
bool SameText(QByteArrayView utf8, QStringView text);
