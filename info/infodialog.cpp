/*
 * Gives the information windows their title, size, position, labels and OK button, with fitLabels
 * meant to run once the captions and widths are set.
 */
#include "infodialog.h"

#include "twips.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

InfoDialog::InfoDialog(QWidget* parent, const QString& caption, int width, int height, int left, int top)
    : FixedDialog(parent)
{
    setWindowTitle(caption);
    setClientSizeInTwips(this, width, height);
    placeOnScreenInTwips(left, top);
}

void InfoDialog::reject()
{
    // Escape and the close box both arrive here, so exec() reports Accepted for them too.
    accept();
}

QPushButton* InfoDialog::addOkButton(const TwipsRect& place)
{
    auto* ok = control<QPushButton>("cOK", QStringLiteral("&OK"), place);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return ok;
}

QLabel* InfoDialog::addLabel(const char* name, const QString& text, const TwipsRect& place)
{
    auto* label = control<QLabel>(name, text, place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void InfoDialog::fitLabels(std::initializer_list<QLabel*> labels)
{
    for (QLabel* label : labels) {
        QFont font = label->font();
        // From 8 points this tries 7.75, 7.5 and so on, at most eight steps, and stops at 6 even
        // if the caption is still too wide.
        while (label->sizeHint().width() > label->width() && font.pointSizeF() > 6) {
            font.setPointSizeF(font.pointSizeF() - 0.25);
            label->setFont(font);
        }
        label->resize(label->width(), std::max(label->height(), label->sizeHint().height()));
    }
}
