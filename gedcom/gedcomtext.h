#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Turns the bytes of one line into text, in the character set other programs wrote the file in.
class LineDecoder
{
public:
    // Decides the set from the file's first bytes: a byte-order mark or the zero bytes of UTF-16 first,
    // otherwise the header's CHAR line.
    explicit LineDecoder(QByteArrayView head);

    struct Text {
        QString text;
        bool bad = false; // bytes that are no character in the set became U+FFFD
    };
    // A line without its end.
    Text decode(QByteArrayView line) const;
    // Whether each ASCII byte is that character and no other byte or sequence holds one (UTF-8 and the
    // single-byte sets but ANSEL): a line's level, id and tag can then be read on its bytes.
    bool asciiAsIs() const
    {
        return m_kind == Kind::Utf8 || m_kind == Kind::Windows1252 || m_kind == Kind::Cp437;
    }
    // In such a set, the text of bytes that ASCII bounds in a line, into text's own buffer; false when a
    // byte is no character.
    bool decodeInto(QByteArrayView bytes, QString& text) const;

    qsizetype bomLength() const { return m_bomLength; }
    int unitWidth() const { return m_kind == Kind::Utf16LE || m_kind == Kind::Utf16BE ? 2 : 1; }
    bool bigEndian() const { return m_kind == Kind::Utf16BE; }
    // The set read, as the report names it.
    const QString& charset() const { return m_charset; }
    // The CHAR value when it named a set this reader does not know and the text is read as another.
    const QString& unknownCharset() const { return m_unknown; }
    int charLine() const { return m_charLine; }

private:
    enum class Kind { Utf8, Utf16LE, Utf16BE, Windows1252, Cp437, Ansel, Named };
    void choose(QByteArrayView head);
    Kind m_kind = Kind::Utf8;
    qsizetype m_bomLength = 0;
    QString m_charset;
    QString m_unknown;
    int m_charLine = 0;
    QByteArray m_named; // the name for Qt's converter
};
