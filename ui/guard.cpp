#include "guard.h"

#include "errors.h"
#include "history.h"

QString failureDescription(const std::exception& failure)
{
    // An EngineError is shown by its own description, other exceptions by what().
    if (const auto* engine = dynamic_cast<const EngineError*>(&failure)) return engine->description();
    return QString::fromLocal8Bit(failure.what());
}

bool guarded(MessageBoxes& messages, const std::function<void()>& handler)
{
    try {
        // What one handler changes is one step of the history, however many writes it takes.
        const HistoryGesture gesture;
        handler();
        return true;
    } catch (const ChangeRefused&) {
        // The user chose so; nothing was written.
    } catch (const std::exception& failure) {
        messages.plain(failureDescription(failure));
    } catch (...) {
        messages.plain(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}
