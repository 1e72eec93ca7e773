/*
 * Gives the shared texts their storage; QString starts them empty.
 */
#include "pending.h"

QString PendingAction;
QString PendingName;
QString PendingPeriod;
QString ParentSlot;
