#include "textbox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocumentFragment>

bool LineBox::fits(const QString& text, bool replacesSelection) const
{
    const qsizetype kept = this->text().size() - (replacesSelection ? selectedText().size() : 0);
    return kept + text.size() <= maxLength();
}

bool LineBox::clipboardFits(QClipboard::Mode mode, bool replacesSelection) const
{
    return fits(QGuiApplication::clipboard()->text(mode), replacesSelection);
}

bool LineBox::dropFits(const QDropEvent* event) const
{
    const QMimeData* offered = event->mimeData();
    if (!offered || !offered->hasText()) return false;
    // Moving text within the box keeps its length.
    return event->source() == this || fits(offered->text(), false);
}

void LineBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly() && !clipboardFits(QClipboard::Clipboard, true)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X selection at the pointer, beside whatever was selected.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !isReadOnly() && !clipboardFits(QClipboard::Selection, false)) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* item : menu->actions()) {
        // The standard menu names its items by their captions only.
        if (item->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste")) continue;
        disconnect(item, nullptr, this, nullptr);
        connect(item, &QAction::triggered, this, [this] {
            if (clipboardFits(QClipboard::Clipboard, true)) paste();
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// A drop that would be refused is not offered either (a drag entering the box also comes here).
void LineBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (isReadOnly() || !dropFits(event)) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void LineBox::dropEvent(QDropEvent* event)
{
    if (isReadOnly() || !dropFits(event)) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    LineBox::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        deselect();
        setCursorPosition(0);
        break;
    default:
        break;
    }
}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void PlainTextBox::insertFromMimeData(const QMimeData* source)
{
    // Qt's own insertion would also take rich text, and crashes on the empty data of an empty X clipboard.
    if (canInsertFromMimeData(source)) insertPlainText(source->text());
}

QMimeData* PlainTextBox::createMimeDataFromSelection() const
{
    auto* plain = new QMimeData;
    plain->setText(textCursor().selection().toPlainText());
    return plain;
}

void showText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}
