#pragma once

#include "exportoptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringEncoder>

// Writes GEDCOM lines in UTF-8 to a device as it goes: no line longer than 255 bytes with its CR LF,
// line breaks as CONT, long values continued by CONC at a place that is not beside a blank. In 7.0, which
// has no CONC and no limit, a value stays on its line, only an @ that begins a line is doubled, ids are
// written in the form 7.0 allows and characters it bans as U+FFFD. A device that fails to take the bytes
// keeps its error for the caller to see.
class GedcomWriter
{
public:
    explicit GedcomWriter(QIODevice& out, GedcomVersion version = GedcomVersion::V551);
    GedcomVersion version() const { return m_version; }
    // An id as this version writes it.
    QString xref(const QString& id) const;
    ~GedcomWriter() { flush(); }
    GedcomWriter(const GedcomWriter&) = delete;
    GedcomWriter& operator=(const GedcomWriter&) = delete;
    void flush();
    void pointer(int level, const QString& tag, const QString& xref);
    void record(const QString& xref, const QString& tag);
    // A text value; @ is doubled as GEDCOM asks, line breaks become CONT lines.
    void text(int level, const QString& tag, const QString& value = {});
    // An id the export made of ASCII letters and digits, which every version writes as it is.
    void madeRecord(QLatin1StringView xref, QStringView tag);
    void madePointer(int level, QStringView tag, QLatin1StringView xref);
    // A text value in UTF-8, written as text() writes it; most values need no QString for it.
    void textUtf8(int level, QStringView tag, QByteArrayView value);
    // Lines another writer wrote.
    void lines(QByteArrayView written);

private:
    char* room(qsizetype bytes);
    void close(const char* end);
    void put(int level, QStringView tag, QStringView value);
    void putBytes(int level, QStringView tag, QByteArrayView value);
    void emitLong(int level, const QString& tag, const QString& piece, int concLevel);
    void text70(int level, const QString& tag, const QString& value);
    QIODevice& m_device;
    GedcomVersion m_version;
    QByteArray m_out; // what the device has not been given yet
    // Stateless, so that each value is encoded alone, as QString::toUtf8 does.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
