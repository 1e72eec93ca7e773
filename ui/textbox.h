#pragma once

#include <QLineEdit>

// A single-line text box for the entry dialogs' prefilled names: it does not select its text when the
// keyboard brings the focus to it, and the caret goes to the start, so typing a given name goes in front
// of the prefilled surname instead of replacing it.
class TextBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// Sets the text and shows its beginning (QLineEdit::setText leaves the caret, and the view, at the end).
void showText(QLineEdit* box, const QString& text);
