#pragma once

#include <QString>

// The user's guide the help window shows: 78 lines of plain text, each ended by CR LF.
const QString& UserGuide();
