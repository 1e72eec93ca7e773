#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

// The text boxes of every window. Every way of pasting -- Ctrl+V, Shift+Insert, the middle button, the
// context menu, a drop -- goes through the checks below, so that odd clipboard contents (none at all
// from an empty X clipboard, an image, rich text, megabytes of text) never reach Qt's own insertion.

// A single-line box. A paste or drop that would make the text longer than the box holds is refused
// whole, as a typed character beyond it is, instead of being cut short without a word.
class LineBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the text fits when it takes the selection's place (or goes in beside it).
    bool fits(const QString& text, bool replacesSelection) const;
    bool clipboardFits(QClipboard::Mode mode, bool replacesSelection) const;
    bool dropFits(const QDropEvent* event) const;
};

// A single-line box for the entry dialogs' prefilled names: it does not select its text when the
// keyboard brings the focus to it, and the caret goes to the start, so typing a given name goes in front
// of the prefilled surname instead of replacing it.
class TextBox : public LineBox
{
public:
    using LineBox::LineBox;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A multi-line box of plain text: it takes only the plain text of what is pasted or dropped, and gives
// only plain text when copied from.
class PlainTextBox : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
};

// Sets the text and shows its beginning (QLineEdit::setText leaves the caret, and the view, at the end).
void showText(QLineEdit* box, const QString& text);
