#pragma once

#include <QLineEdit>

// A single-line text box that does not select its text when the keyboard brings the focus to it: the
// caret goes to the start instead, so typing goes in front of a prefilled surname rather than replacing
// it, and tabbing through a box never puts its text at risk.
class TextBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// Sets the text and shows its beginning (QLineEdit::setText leaves the caret, and the view, at the end).
void showText(QLineEdit* box, const QString& text);
