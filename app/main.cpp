#include "familymenu.h"
#include "frmmain.h"
#include "info.h"
#include "relativeentry.h"
#include "seams.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

namespace
{

constexpr int BadUsage = 2;

const char* const Usage =
    "Usage:\n"
    "  quendry [FAMILY.mdb]   start Quendry, opening the family file once the About window is closed\n"
    "  quendry --help         show this text\n"
    "  quendry --version      show the version\n"
    "\n"
    "A family file given is opened as Database > Open opens the file chosen. A read-only one without\n"
    "individuals, such as the installed empty family file, and every installed family file are first\n"
    "offered as a writable copy.\n"
    "Exit status: 0 done, 2 bad usage.\n";

int badUsage(const char* message, const char* argument = "")
{
    std::fprintf(stderr, "quendry: %s%s\n%s", message, argument, Usage);
    return BadUsage;
}

// What the command line asks for; read before the application connects to a display, so that help,
// version and usage errors work without one.
struct Request {
    std::optional<int> exitCode;
    std::optional<QString> familyFile;
};

Request readArguments(int argc, char** argv)
{
    Request request;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(Usage, stdout);
            return {0, std::nullopt};
        } else if (options && std::strcmp(arg, "--version") == 0) {
            std::printf("quendry %s\n", QUENDRY_VERSION);
            return {0, std::nullopt};
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            return {badUsage("unknown option ", arg), std::nullopt};
        } else if (request.familyFile) {
            return {badUsage("one family file at most"), std::nullopt};
        } else {
            request.familyFile = QString::fromLocal8Bit(arg);
        }
    }
    return request;
}

} // namespace

int main(int argc, char** argv)
{
    const Request request = readArguments(argc, argv);
    if (request.exitCode) return *request.exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendry"));
    QApplication::setWindowIcon(QIcon(Emblem()));
    frmMain window(desktopSeams());

    ConnectRelativeEntry(window);
    AddFamilyMenu(window);

    window.Load();
    window.show();
    // Once the window is up, so that what opening says appears over it.
    if (request.familyFile)
        QTimer::singleShot(0, &window, [&window, &request] { window.OpenGivenFile(*request.familyFile); });
    return app.exec();
}
