// Kills a writer of the family file with SIGKILL at random moments and checks after each kill that the
// file is sound, that every write that had returned is in it, and that the write in flight is either
// wholly there or wholly absent.
//
//   crash_driver KILLS [SEED]
//
// The writer is a child process running a series of writes drawn from a seed; it reports each write that
// returned as one byte on a pipe. The parent replays the same series on a copy of the file as it stood
// before the child started, which gives the two states the killed file may be in.
#include "family.h"
#include "familyfile.h"
#include "snapshot.h"
#include "writes.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// A child that is never killed stops here, so the pipe never fills.
constexpr int MostWritesPerChild = 5000;
constexpr int LongestWaitUs = 60000;

[[noreturn]] void runWriter(const QString& path, unsigned seed, int reportFd)
{
    try {
        if (!OpenDB(path)) _exit(3);
        std::mt19937 rng(seed);
        for (int i = 0; i < MostWritesPerChild; ++i) {
            makeWrite(chooseWriteKind(rng), rng);
            if (write(reportFd, "w", 1) != 1) _exit(5);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer failed: %s\n", e.what());
        _exit(4);
    }
    _exit(0);
}

int countReports(int fd)
{
    int count = 0;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        count += static_cast<int>(n);
    return count;
}

struct Outcome {
    int present = 0;
    int absent = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<KillRun> run = killRunOf(argc, argv);
    if (!run) return 2;
    const int kills = run->kills;
    const unsigned seed = run->seed;
    std::printf("crash_driver %d kills, seed %u\n", kills, seed);

    const FamilyFile live(QStringLiteral("live.mdb"));
    const QString reference = live.folder() + QStringLiteral("/reference.mdb");
    std::mt19937 timing(seed);
    std::map<WriteKind, Outcome> outcomes;
    int failures = 0;
    long long writesReturned = 0;

    for (int round = 0, killed = 0; killed < kills; ++round) {
        QFile::remove(reference);
        QFile::copy(live.path(), reference);
        const unsigned roundSeed = seed + static_cast<unsigned>(round);

        int reports[2];
        if (pipe(reports) != 0) return 2;
        const pid_t child = fork();
        if (child == 0) {
            close(reports[0]);
            runWriter(live.path(), roundSeed, reports[1]);
        }
        close(reports[1]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, LongestWaitUs)(timing)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const int returned = countReports(reports[0]);
        close(reports[0]);
        if (!WIFSIGNALED(status)) {
            if (WEXITSTATUS(status) != 0) {
                std::printf("round %d: writer ended with %d\n", round, WEXITSTATUS(status));
                ++failures;
            }
            continue;
        }
        ++killed;
        writesReturned += returned;

        const std::string integrity = integrityCheck(live.path());
        const FileRows found = readRows(live.path());

        // The states before and after the write in flight, made by the same series on the copy.
        if (!OpenDB(reference)) return 2;
        std::mt19937 rng(roundSeed);
        for (int i = 0; i < returned; ++i)
            makeWrite(chooseWriteKind(rng), rng);
        const FileRows before = readRows(reference);
        const WriteKind inFlight = chooseWriteKind(rng);
        makeWrite(inFlight, rng);
        const FileRows after = readRows(reference);
        CloseDB();

        if (integrity != "ok") {
            std::printf("round %d (seed %u): integrity_check says %s\n", round, roundSeed, integrity.c_str());
            ++failures;
        } else if (found == before) {
            ++outcomes[inFlight].absent;
        } else if (found == after) {
            ++outcomes[inFlight].present;
        } else {
            std::printf(
                "round %d (seed %u): after %d writes returned, the file holds neither the state before "
                "nor after the %s in flight\n",
                round, roundSeed, returned, writeKindName(inFlight));
            ++failures;
        }
    }

    std::printf("%lld writes returned before the kills\n", writesReturned);
    std::printf("%-12s %8s %8s\n", "in flight", "absent", "present");
    for (const WriteKind kind : AllWriteKinds)
        std::printf("%-12s %8d %8d\n", writeKindName(kind), outcomes[kind].absent, outcomes[kind].present);
    std::printf("%d kills, %d failures\n", kills, failures);
    return failures == 0 ? 0 : 1;
}
