#pragma once

#include <QProgressDialog>

// The progress of work that takes a while on a large family, in per mille: it shows itself only past
// half a second, so a small family never sees it. Without a cancel text it has no Cancel button.
class WorkProgress : public QProgressDialog
{
public:
    WorkProgress(QWidget* parent, const QString& title, const QString& label, const QString& cancel = {});
    // The share done; a later stage may start again from 0 without delaying the dialog.
    void setPermille(int permille);
};
