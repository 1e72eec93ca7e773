#pragma once

#include <QDialog>
#include <QFont>
#include <initializer_list>

class QLabel;
class QPushButton;

// What the help and About windows share: a fixed dialog frame without a task-bar entry, an OK button
// that is never an Enter default, no Esc cancel, and the close box doing what OK does.
class InfoDialog : public QDialog
{
    Q_OBJECT
public:
    // Every way of closing the window counts as OK.
    void reject() override;

protected:
    // Client size and place on the screen, in twips.
    InfoDialog(QWidget* parent, const QString& caption, int width, int height, int left, int top);

    QPushButton* addOkButton();
    QLabel* addLabel(const char* name, const QString& text);
    // The substitute font is wider than the original one: a label whose caption would be cut off keeps
    // its place and width, takes a slightly smaller font, and grows downwards where the font is taller.
    static void fitLabels(std::initializer_list<QLabel*> labels);

    void keyPressEvent(QKeyEvent* event) override;
};

// The windows' font: the nearest available sans serif where "MS Sans Serif" is missing.
QFont infoFont(qreal points, bool bold = false);
