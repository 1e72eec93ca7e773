/*
 * Shows a report as read-only text in a window that does not block the main one, with a forward
 * search and a way to save the text. Enter in the box and the "Find next" button run the same
 * handler, which searches from the text cursor and wraps round once. Handlers run through the main
 * window's runGuarded, and messages and the file dialog come from its seams.
 */
#include "reportwindow.h"

#include "frmmain.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

frmGedcomReport::frmGedcomReport(frmMain& main, const QString& title, const QString& report)
    : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmGedcomReport"));
    setWindowTitle(title);
    setSizeGripEnabled(true);
    tReport = new QPlainTextEdit(this);
    tReport->setObjectName(QStringLiteral("tReport"));
    tReport->setReadOnly(true);
    tReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    tReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tReport->setPlainText(report);
    tReport->setMinimumSize(560, 320);
    auto* findLabel = new QLabel(QStringLiteral("F&ind:"), this);
    tFind = new QLineEdit(this);
    tFind->setObjectName(QStringLiteral("tFind"));
    findLabel->setBuddy(tFind);
    cFind = new QPushButton(QStringLiteral("Find &next"), this);
    cFind->setObjectName(QStringLiteral("cFind"));
    cSaveText = new QPushButton(QStringLiteral("&Save as text\u2026"), this);
    cSaveText->setObjectName(QStringLiteral("cSaveText"));
    cClose = new QPushButton(QStringLiteral("&Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    // A QDialog makes its push buttons auto-default, so Enter in the find box would also press one
    // of them. With that off, Enter only searches.
    for (QPushButton* button : {cFind, cSaveText, cClose})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(findLabel);
    buttons->addWidget(tFind, 1);
    buttons->addWidget(cFind);
    buttons->addStretch();
    buttons->addWidget(cSaveText);
    buttons->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tReport);
    layout->addLayout(buttons);

    connect(tFind, &QLineEdit::returnPressed, this, [this] { m_main.runGuarded([this] { cFind_Click(); }); });
    connect(cFind, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cFind_Click(); }); });
    connect(cSaveText, &QPushButton::clicked, this,
            [this] { m_main.runGuarded([this] { cSaveText_Click(); }); });
    connect(cClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmGedcomReport::cFind_Click()
{
    const QString word = tFind->text();
    if (word.isEmpty()) return;
    // A hit is selected and the cursor moves to its end, so the next call continues behind it.
    if (tReport->find(word)) return;
    // Past the last, from the top again.
    QTextCursor top = tReport->textCursor();
    top.movePosition(QTextCursor::Start);
    tReport->setTextCursor(top);
    // This second search covers the whole text, so a word that occurs once is simply found again,
    // and the message appears only when it occurs nowhere.
    if (!tReport->find(word))
        m_main.seams().messages.information(QStringLiteral("\"%1\" is not in the report.").arg(word),
                                            windowTitle());
}

void frmGedcomReport::cSaveText_Click()
{
    const std::optional<QString> path = m_main.seams().saveFile.getSaveFileName(
        this, QStringLiteral("Save the report as text"), windowTitle() + QStringLiteral(".txt"),
        QStringLiteral("Text files (*.txt)"));
    if (!path) return;
    QSaveFile file(*path);
    // QSaveFile puts the new file in place only on commit, so a failure at any of the three steps
    // leaves an existing file as it was. The chain stops at the first failure, and errorString
    // below describes it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(tReport->toPlainText().toUtf8()) >= 0 &&
        file.commit())
        return;
    m_main.seams().messages.information(
        QStringLiteral("The report could not be saved to %1: %2").arg(*path, file.errorString()), windowTitle());
}

frmGedcomReport* ShowGedcomReport(frmMain& main, const QString& title, const QString& report)
{
    auto* window = new frmGedcomReport(main, title, report);
    // Closing deletes the window, so the returned pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
