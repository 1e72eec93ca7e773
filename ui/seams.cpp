/*
 * Answers the windows' requests with modal Qt dialogs and the system date. The message boxes take
 * the active window as parent, so they open over whichever window the user is in. Callers reach
 * these classes only through the references that desktopSeams hands out.
 */
#include "seams.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace
{

QString titleOrApp(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}

class DesktopMessages final : public MessageBoxes
{
public:
    void information(const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Information, titleOrApp(title), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        // Without this Qt guesses the format, and text that looks like markup would be rendered as
        // HTML.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    bool question(const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Warning, titleOrApp(title), text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        // A stray Enter must not confirm a deletion: it answers No.
        box.setDefaultButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        // Esc or the close box also answers No, the box's reject button.
        return box.exec() == QMessageBox::Yes;
    }
    void plain(const QString& text, const QString& title, const QString& detail) override
    {
        QMessageBox box(QMessageBox::NoIcon, titleOrApp(title), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setDetailedText(detail);
        box.exec();
    }
};

class DesktopOpenFile final : public OpenFileDialog
{
public:
    std::optional<QString> getOpenFileName(QWidget* parent, const QString& title,
                                           const QString& filter) override
    {
        const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
        // Qt reports a cancelled dialog as an empty path.
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

class DesktopSaveFile final : public SaveFileDialog
{
public:
    std::optional<QString> getSaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                           const QString& filter) override
    {
        QFileDialog dialog(parent, title, suggested, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without extension still ends in the one the Open dialog's filter looks for.
        dialog.setDefaultSuffix(QStringLiteral("mdb"));
        // With the suffix set, "smith" comes back as "smith.mdb", while a name that has an
        // extension keeps it.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

class SystemClock final : public Clock
{
public:
    QDate today() const override { return QDate::currentDate(); }
};

} // namespace

Seams desktopSeams()
{
    // Static, because Seams holds references: the objects are built on the first call, shared by
    // later calls, and live until the program exits.
    static DesktopMessages messages;
    static DesktopOpenFile openFile;
    static SystemClock clock;
    static DesktopSaveFile saveFile;
    return Seams{messages, openFile, clock, saveFile};
}
