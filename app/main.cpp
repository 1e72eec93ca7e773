/*
 * Reads the command line into a Request before any QApplication exists. The request either carries
 * an exit code, which ends the process at once, or lets the start go on, perhaps with a family
 * file. The main window is then built, given relative entry and the family menu, loaded and shown,
 * and a given file is opened once the event loop runs.
 */
#include "familymenu.h"
#include "frmmain.h"
#include "info.h"
#include "relativeentry.h"
#include "seams.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>
#include <cstdio>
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

int badUsage(const QString& message)
{
    std::fprintf(stderr, "quendry: %s\n%s", message.toLocal8Bit().constData(), Usage);
    return BadUsage;
}

// What the command line asks for; read before the application connects to a display, so that help,
// version and usage errors work without one.
struct Request {
    // Empty means go on and start the window.
    std::optional<int> exitCode;
    std::optional<QString> familyFile;
};

Request readArguments(int argc, char** argv)
{
    QStringList arguments;
    // The program name stays in the list, since parse() skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({help, version});
    const bool parsed = parser.parse(arguments);
    // Tested before the parse result, so "--help --bogus" prints the help and exits with 0.
    if (parser.isSet(help)) {
        std::fputs(Usage, stdout);
        return {0, std::nullopt};
    }
    if (parser.isSet(version)) {
        std::printf("quendry %s\n", QUENDRY_VERSION);
        return {0, std::nullopt};
    }
    if (!parsed) {
        // Empty when parsing failed for another reason than an unknown option; the parser's own
        // message is used then.
        const QString unknown = parser.unknownOptionNames().value(0);
        if (unknown.isEmpty()) return {badUsage(parser.errorText()), std::nullopt};
        // The parser drops the dashes, so the length restores them: "x" becomes "-x", "colour"
        // becomes "--colour".
        const QString dashes = unknown.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return {badUsage(QStringLiteral("unknown option ") + dashes + unknown), std::nullopt};
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return {badUsage(QStringLiteral("one family file at most")), std::nullopt};
    if (files.size() == 1) return {std::nullopt, files[0]};
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    // Must outlive app.exec(), because the timer's lambda holds it by reference.
    const Request request = readArguments(argc, argv);
    if (request.exitCode) return *request.exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendry"));
    QApplication::setWindowIcon(QIcon(Emblem()));
    // Declared after app, so the window is destroyed first; widgets need a living QApplication.
    frmMain window(desktopSeams());

    ConnectRelativeEntry(window);
    AddFamilyMenu(window);

    window.Load();
    window.show();
    // The file is opened from the event loop, after the window is shown, so that any message about
    // the file appears over the main window.
    if (request.familyFile)
        QTimer::singleShot(0, &window, [&window, &request] { window.OpenGivenFile(*request.familyFile); });
    return app.exec();
}
