#pragma once

#include "seams.h"

#include <functional>

// Every event handler runs inside this guard: an exception must never leave a Qt event handler. A
// failure is shown with its description in a plain message box, and the program stays usable; a change
// the user refused is no failure to show. What the handler writes is one step of the file's history.
// Returns false when the handler failed or the change was refused.
bool guarded(MessageBoxes& messages, const std::function<void()>& handler);

// The description a failure is shown with.
QString failureDescription(const std::exception& failure);
