#pragma once

#include <QDate>
#include <QString>
#include <optional>

class QWidget;

// What the windows ask of the desktop, as interfaces so that tests can answer and check them.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Information icon, OK.
    virtual void information(const QString& text, const QString& title) = 0;
    // Exclamation icon, Yes and No; true for Yes.
    virtual bool question(const QString& text, const QString& title) = 0;
    // No icon, OK. An empty title means the application's name; a detail, when given, is the box's
    // detailed text, shown on request below the text.
    virtual void plain(const QString& text, const QString& title = QString(),
                       const QString& detail = QString()) = 0;
};

class OpenFileDialog
{
public:
    virtual ~OpenFileDialog() = default;
    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<QString> getOpenFileName(QWidget* parent, const QString& title,
                                                   const QString& filter) = 0;
};

class SaveFileDialog
{
public:
    virtual ~SaveFileDialog() = default;
    // The path to write, or nullopt when the user cancelled; `suggested` names the folder and the file
    // the dialog starts with.
    virtual std::optional<QString> getSaveFileName(QWidget* parent, const QString& title,
                                                   const QString& suggested, const QString& filter) = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

struct Seams {
    MessageBoxes& messages;
    OpenFileDialog& openFile;
    Clock& clock;
    SaveFileDialog& saveFile;
};

// The real desktop: QMessageBox, QFileDialog and the system clock.
Seams desktopSeams();
