#include "workprogress.h"

#include <algorithm>

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& label, const QString& cancel)
    : QProgressDialog(label, cancel, 0, 1000, parent)
{
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(500);
    setAutoReset(false);
    setAutoClose(false);
    if (cancel.isNull()) setCancelButton(nullptr);
    // The value at the minimum starts the half second over, so only this first one is 0.
    setValue(0);
}

void WorkProgress::setPermille(int permille)
{
    setValue(std::clamp(permille, 1, 1000));
}
