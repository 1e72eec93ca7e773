#pragma once

#include "gedcomtext.h"
#include "report.h"
#include "tags.h"

#include <QIODevice>
#include <QString>
#include <optional>
#include <span>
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

// The tag is this one. Tags are short and ASCII, so they are compared here rather than through the
// general string comparison, which an import calls for each tag of every line it reads.
template <size_t N> bool IsTag(const QString& tag, const char (&name)[N])
{
    if (tag.size() != static_cast<qsizetype>(N - 1)) return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (tag[static_cast<qsizetype>(i)] != QLatin1Char(name[i])) return false;
    }
    return true;
}

// Lines in file order, each line's subordinate lines following it up to its end index: one level-0
// record as the reader gives it.
class GedcomRecord
{
public:
    std::span<const GedcomLine> lines() const { return {m_lines.data(), static_cast<size_t>(m_count)}; }
    const GedcomLine& at(int index) const { return m_lines[static_cast<size_t>(index)]; }
    GedcomLine& at(int index) { return m_lines[static_cast<size_t>(index)]; }
    // The indices of the lines directly below a line, for a range-for; it allocates nothing.
    class Children
    {
    public:
        class Iterator
        {
        public:
            Iterator(const GedcomLine* lines, int at) : m_lines(lines), m_at(at) {}
            int operator*() const { return m_at; }
            Iterator& operator++()
            {
                m_at = m_lines[m_at].end;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

        private:
            const GedcomLine* m_lines;
            int m_at;
        };
        Children(const GedcomLine* lines, int index) : m_lines(lines), m_index(index) {}
        Iterator begin() const { return {m_lines, m_index + 1}; }
        Iterator end() const { return {m_lines, m_lines[m_index].end}; }

    private:
        const GedcomLine* m_lines;
        int m_index;
    };
    Children children(int index) const { return {m_lines.data(), index}; }
    // The first child with this tag, or -1.
    int child(int index, const QString& tag) const;

    void clear() { m_count = 0; }
    void append(GedcomLine line);
    // Sets each line's end from the levels.
    void close();

private:
    friend class GedcomReader;
    // The place after the last line, holding the buffers of a line read before when there is one.
    GedcomLine& place();

    std::vector<GedcomLine> m_lines; // from m_count on, lines kept for their buffers
    int m_count = 0;
};

// Reads a GEDCOM file record by record, holding one record at a time. The device is read from where it
// stands; a reader of the same device started at the same place reads the same records.
class GedcomReader
{
public:
    // Throws GedcomError at once when the file does not begin as GEDCOM does.
    explicit GedcomReader(QIODevice& in);
    // The next level-0 record, the header first; nullptr after the trailer. Throws GedcomError naming
    // the line of a fault that leaves the file unreadable: broken levels, a control character, a line of
    // no GEDCOM form, an end without the trailer.
    const GedcomRecord* next();
    // Passes over the record that next() would give when it is of this tag, and says so: on a second
    // reading of a file that the first read whole, for records the caller has no use for. Only the
    // lines' first characters are looked at, so none of them is told a fault. In a set that does not
    // write ASCII as is, and before the first record, nothing is passed over.
    bool skip(Tag tag);

    const QString& charset() const { return m_decoder.charset(); }
    // The version the header names (HEAD.GEDC.VERS), empty for none. A file of 7.0 is read by its rules:
    // only an @@ that begins a value stands for @, and CONC, which 7.0 has not, is joined all the same but
    // told in concLines.
    const QString& version() const { return m_version; }
    bool seven() const { return m_seven; }
    const std::vector<int>& concLines() const { return m_concLines; }
    const QString& unknownCharset() const { return m_decoder.unknownCharset(); }
    int charLine() const { return m_decoder.charLine(); }
    // The lines read so far that held bytes that are no character, each once.
    const std::vector<int>& badLines() const { return m_badLines; }
    // How far into the device reading has come, for progress.
    qint64 position() const { return m_in.pos() - (m_buffer.size() - m_at); }

private:
    // The bytes of the next line without its end, or nothing at the end of the device; they stay valid
    // until the next call.
    std::optional<QByteArrayView> rawLine();
    bool fill();
    // The next line that is not blank into line, or false at the end of the device.
    bool nextLine(GedcomLine& line);
    // A line read on its text, in any set and however it is written.
    bool readDecoded(QByteArrayView raw, GedcomLine& line);

    QIODevice& m_in;
    LineDecoder m_decoder;
    QString m_version;
    bool m_seven = false;
    std::vector<int> m_concLines;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_afterCr = false;
    bool m_control = false; // the line read holds a control character (only in single-byte units)
    int m_lineNo = 0;
    std::vector<int> m_badLines;
    bool m_asciiAsIs;
    GedcomLine m_pending;         // the level-0 line that begins the next record
    bool m_ended = false;         // no line follows the record read
    std::vector<int> m_open;      // index of the last line at each level in the record
    std::vector<int> m_openLines; // its line in the file
    GedcomRecord m_record;
    bool m_started = false;
    bool m_done = false;
};
