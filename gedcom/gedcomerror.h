#pragma once

#include <QString>
#include <exception>
#include <string>

// A GEDCOM file that cannot be read: what is wrong and the line (counted from 1) where it shows.
class GedcomError : public std::exception
{
public:
    GedcomError(int line, QString message)
        : m_line(line), m_message(std::move(message)),
          m_what(QStringLiteral("line %1: %2").arg(line).arg(m_message).toStdString())
    {
    }
    int line() const noexcept { return m_line; }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_line;
    QString m_message;
    std::string m_what;
};
