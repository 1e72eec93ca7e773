#include "infodialog.h"

#include "twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

InfoDialog::InfoDialog(QWidget* parent, const QString& caption, int width, int height, int left, int top)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFont(infoFont(8));
    setClientSizeInTwips(this, width, height);
    move(twipsToPixels(left, this), twipsToPixels(top, this));
}

void InfoDialog::reject()
{
    accept();
}

QPushButton* InfoDialog::addOkButton()
{
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cOK"));
    // A QDialog would otherwise make it the Enter default as soon as it shows or takes the focus.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return ok;
}

QLabel* InfoDialog::addLabel(const char* name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void InfoDialog::fitLabels(std::initializer_list<QLabel*> labels)
{
    for (QLabel* label : labels) {
        QFont font = label->font();
        while (label->sizeHint().width() > label->width() && font.pointSizeF() > 6) {
            font.setPointSizeF(font.pointSizeF() - 0.25);
            label->setFont(font);
        }
        label->resize(label->width(), std::max(label->height(), label->sizeHint().height()));
    }
}

void InfoDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog closes on Esc; these windows have no cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QFont infoFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
