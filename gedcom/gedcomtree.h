#pragma once

#include "report.h"

#include <QHash>
#include <QString>
#include <vector>

// One GEDCOM line with its CONT and CONC lines folded into its value.
struct GedcomLine {
    int level = 0;
    int line = 0; // in the file, counted from 1
    int end = 0;  // index just past this line's subtree
    QString xref; // without the @ signs
    QString tag;
    QString value;
    bool pointer = false; // the value is @XREF@, held without the @ signs
};

// A GEDCOM file as its lines in file order; a line's subordinate lines follow it up to its end index.
class GedcomTree
{
public:
    // Throws GedcomError naming the line of a fault that leaves the file unreadable: not GEDCOM, broken
    // levels, a control character, no trailer. Faults it reads past are in faults().
    static GedcomTree parse(const QByteArray& bytes);

    const std::vector<GedcomLine>& lines() const { return m_lines; }
    const GedcomLine& at(int index) const { return m_lines[index]; }
    // The index of the level-0 record with this id, or -1.
    int record(const QString& xref) const { return m_records.value(xref, -1); }
    // The indices of the lines directly below a line, for a range-for; it allocates nothing.
    class Children
    {
    public:
        class Iterator
        {
        public:
            Iterator(const std::vector<GedcomLine>& lines, int at) : m_lines(&lines), m_at(at) {}
            int operator*() const { return m_at; }
            Iterator& operator++()
            {
                m_at = (*m_lines)[m_at].end;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

        private:
            const std::vector<GedcomLine>* m_lines;
            int m_at;
        };
        Children(const std::vector<GedcomLine>& lines, int index) : m_lines(lines), m_index(index) {}
        Iterator begin() const { return {m_lines, m_index + 1}; }
        Iterator end() const { return {m_lines, m_lines[m_index].end}; }

    private:
        const std::vector<GedcomLine>& m_lines;
        int m_index;
    };
    Children children(int index) const { return {m_lines, index}; }
    // The first child with this tag, or -1.
    int child(int index, const QString& tag) const;
    const QString& charset() const { return m_charset; }
    const QString& unknownCharset() const { return m_unknownCharset; }
    int charLine() const { return m_charLine; }
    int lineCount() const { return m_lineCount; }
    // Bytes that are no character and ids used twice, by kind.
    const FaultsByKind& faults() const { return m_faults; }

private:
    // An id for a record whose id an earlier record already has.
    QString ownId(const GedcomLine& line, int firstLine);
    std::vector<GedcomLine> m_lines;
    QHash<QString, int> m_records;
    FaultsByKind m_faults;
    QString m_charset;
    QString m_unknownCharset;
    int m_charLine = 0;
    int m_lineCount = 0;
};
