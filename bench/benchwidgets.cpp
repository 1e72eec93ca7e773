#include "benchwidgets.h"

#include "benchfiles.h"
#include "family.h"

#include <QApplication>

QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "quendry_bench";
    static char* argv[] = {name, nullptr};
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
