#include "benchwidgets.h"

#include "benchfiles.h"
#include "family.h"

#include <QApplication>
#include <QInputDevice>

QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "quendry_bench";
    static char* argv[] = {name, nullptr};
    // The list of input devices is made before the application, so that it is still there when the
    // application goes at exit: the offscreen platform adds its pointer only once a window lies
    // under it, and the application deletes that pointer last.
    QInputDevice::devices();
    static QApplication app(argc, argv);
    return app;
}

bool openFamily(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return false;
    if (!OpenDB(QString::fromStdString(path))) {
        state.SkipWithError("OpenDB failed");
        return false;
    }
    return true;
}

CloseOnReturn::~CloseOnReturn()
{
    CloseDB();
}
