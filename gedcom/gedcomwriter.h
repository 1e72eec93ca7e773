#pragma once

#include <QByteArray>
#include <QString>

// Writes GEDCOM lines in UTF-8: no line longer than 255 bytes with its CR LF, line breaks as CONT,
// long values continued by CONC at a place that is not beside a blank.
class GedcomWriter
{
public:
    void pointer(int level, const QString& tag, const QString& xref);
    void record(const QString& xref, const QString& tag);
    // A text value; @ is doubled as GEDCOM asks, line breaks become CONT lines.
    void text(int level, const QString& tag, const QString& value = {});
    const QByteArray& bytes() const { return m_out; }

private:
    void put(int level, const QString& tag, const QByteArray& value);
    void emitLong(int level, const QString& tag, const QString& piece, int concLevel);
    QByteArray m_out;
};
