#pragma once

#include "exportoptions.h"

#include <QMap>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QFile;

// "1 family", "2 families".
QString CountOf(long long n, const char* one, const char* many);

// What an export or import carried, and every item it could not carry as it stood.
struct ReportItem {
    int line = 0; // the GEDCOM line on import; 0 on export
    QString text;
};

// The file beside the output that takes the items past the first few of each kind, one a line with
// its kind, as they come; made at the first of them. A file that cannot be written loses those items
// but not the work, and says why.
class ReportFile
{
public:
    explicit ReportFile(QString path);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    void write(const QString& kind, const ReportItem& item);
    const QString& path() const { return m_path; }
    // True once an item was given to it.
    bool used() const { return m_used; }
    // Why items are missing from the file; empty while every one was written.
    const QString& error() const { return m_error; }
    // Makes sure that what was written is in the file; false, with error(), when it is not.
    bool finish();
    // Removes the file, for work that failed.
    void remove();

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    QString m_error;
    bool m_used = false;
};

// The items of one kind: how many, the first Shown of them, the rest given to the report's file as
// they come (only counted without one), so that a report stays small however many items there are.
class ReportItems
{
public:
    static constexpr std::size_t Shown = 10;
    explicit ReportItems(QString kind = {}) : m_kind(std::move(kind)) {}
    void push_back(ReportItem item);
    // Every item of the kind, also those not held.
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The items held: the first, at most Shown.
    const ReportItem& operator[](std::size_t i) const { return m_first[i]; }
    std::vector<ReportItem>::const_iterator begin() const { return m_first.begin(); }
    std::vector<ReportItem>::const_iterator end() const { return m_first.end(); }
    std::size_t held() const { return m_first.size(); }
    void sortByLine();

private:
    friend struct Report;
    QString m_kind;
    std::shared_ptr<ReportFile> m_file;
    std::size_t m_count = 0;
    std::vector<ReportItem> m_first;
};

// The lines of one kind of data: how many, and the first few.
class ReportLines
{
public:
    static constexpr std::size_t Shown = 8;
    void push_back(int line)
    {
        if (m_first.size() < Shown) m_first.push_back(line);
        ++m_count;
    }
    std::size_t size() const { return m_count; }
    const std::vector<int>& first() const { return m_first; }

private:
    std::size_t m_count = 0;
    std::vector<int> m_first;
};

// Faults an import reads past, by kind, each with its line.
using FaultsByKind = QMap<QString, ReportItems>;

namespace Fault
{
inline constexpr const char* BadBytes = "Bytes that are no character, read as U+FFFD";
inline constexpr const char* DuplicateId = "Ids used twice, the later record kept as one of its own";
inline constexpr const char* DanglingPointer = "Pointers to no record, the link dropped";
inline constexpr const char* WrongKind = "Pointers to a record of another kind, the link dropped";
inline constexpr const char* NotPointer = "Links not written as a pointer @ID@, dropped";
inline constexpr const char* Conc = "CONC lines, which GEDCOM 7.0 does not have, joined all the same";
inline constexpr const char* CrowdedFamily = "Families with more than two partners, the link dropped";
} // namespace Fault

struct Report {
    long long individuals = 0;
    long long relativesOnly = 0; // export: individuals known only as a relative's name
    std::optional<LivingPrivacy> privacy; // export: how those who may be alive were written, when private
    long long living = 0;                 // export: the records of people who may be alive
    long long keptLeftOut = 0;            // export: kept notes, sources and others left out with them
    long long families = 0;
    QString version; // import: the GEDCOM version the file's header names
    ReportItems renamed{QStringLiteral("Renamed")};          // import: a second individual of one name
    ReportItems inexact{QStringLiteral("Inexact date")};     // import: dates kept as written in the remark
    ReportItems overLimit{QStringLiteral("Beyond a limit")}; // import: relatives beyond a list's capacity
    ReportItems notCarried{QStringLiteral("Not carried")};
    FaultsByKind readPast;                   // import: faults in the file read past
    QMap<QString, ReportLines> skipped;      // import: data a family file has no place for, by tag path

    // The items past the first few of each kind go into the file from now on.
    void writeRestTo(std::shared_ptr<ReportFile> file);
    // The list of a kind of fault, made on its first item.
    ReportItems& fault(const char* kind);

    QString importText(const QString& from, const QString& into) const;
    QString exportText(const QString& from, const QString& into) const;

private:
    std::shared_ptr<ReportFile> m_rest;
};
