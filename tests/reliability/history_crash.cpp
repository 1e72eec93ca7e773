// Kills a process that mends, undoes, redoes, writes fields, empties the family (Database > New) and
// writes backups of a family file with SIGKILL at random moments, and checks after each kill that the
// file and every backup are sound, that the history holds every step the process had seen acknowledged
// (changed at most by the one in flight), and that undoing the whole history on a copy gives back the
// family as it started.
//
//   history_crash KILLS [SEED]
#include "backup.h"
#include "family.h"
#include "familycheckmend.h"
#include "familyfile.h"
#include "history.h"
#include "snapshot.h"
#include "tabledump.h"

#include <QFile>
#include <algorithm>
#include <SQLiteCpp/SQLiteCpp.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int Couples = 3000;
constexpr int LongestWaitUs = 400000;
constexpr int MostOpsPerChild = 400;

// The history as the table holds it: each step's id and whether it is undone.
using HistoryState = std::vector<std::pair<long long, bool>>;

HistoryState historyIn(SQLite::Database& db)
{
    HistoryState state;
    if (!db.tableExists("UndoStep")) return state;
    SQLite::Statement s(db, "SELECT Step, Undone FROM UndoStep ORDER BY Step");
    while (s.executeStep())
        state.emplace_back(s.getColumn(0).getInt64(), s.getColumn(1).getInt() != 0);
    return state;
}

void report(int fd, const HistoryState& state)
{
    std::vector<long long> record{static_cast<long long>(state.size())};
    for (const auto& [id, undone] : state) {
        record.push_back(id);
        record.push_back(undone ? 1 : 0);
    }
    const auto bytes = static_cast<ssize_t>(record.size() * sizeof(long long));
    if (write(fd, record.data(), static_cast<size_t>(bytes)) != bytes) _exit(5);
}

[[noreturn]] void runChild(const QString& path, unsigned seed, int reportFd)
{
    try {
        if (!OpenDB(path)) _exit(3);
        History& history = *FamilyDb->history();
        std::mt19937 rng(seed);
        for (int i = 0; i < MostOpsPerChild; ++i) {
            const int op = std::uniform_int_distribution<int>(0, 99)(rng);
            const long long records = IndividualSet->RecordCount();
            if (op < 35 && records > 0) {
                // Database > New leaves no rowid; an undo of it puts them back as they were.
                IndividualSet->SetBookmark(std::uniform_int_distribution<long long>(1, records)(rng));
                IndividualSet->Edit();
                IndividualSet->SetValue(6, QStringLiteral("Remark %1").arg(rng()));
                IndividualSet->Update();
            } else if (op < 50) {
                MendAll(*FamilyDb, QDate(2026, 6, 15), false);
            } else if (op < 75) {
                if (const auto step = history.nextUndo()) history.undo(step->id);
            } else if (op < 85) {
                if (const auto step = history.nextRedo()) history.redo(step->id);
            } else if (op < 88) {
                DeleteAllRecords();
            } else {
                WriteBackup(*FamilyDb);
            }
            report(reportFd, historyIn(FamilyDb->sql()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        _exit(4);
    }
    _exit(0);
}

// The last whole report on the pipe.
HistoryState lastReport(int fd, HistoryState last)
{
    std::vector<long long> all;
    long long buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        all.insert(all.end(), buffer, buffer + n / static_cast<ssize_t>(sizeof(long long)));
    for (std::size_t at = 0; at < all.size();) {
        const auto count = static_cast<std::size_t>(all[at]);
        if (at + 1 + 2 * count > all.size()) break;
        HistoryState state;
        for (std::size_t k = 0; k < count; ++k)
            state.emplace_back(all[at + 1 + 2 * k], all[at + 2 + 2 * k] != 0);
        last = std::move(state);
        at += 1 + 2 * count;
    }
    return last;
}

// The file's history is the acknowledged one, or that one changed by the one operation in flight:
// the newest step undone, the oldest undone step redone, or a new step after the undone ones went.
bool oneStepFrom(const HistoryState& acknowledged, const HistoryState& found)
{
    if (found == acknowledged) return true;
    HistoryState undone = acknowledged;
    for (auto it = undone.rbegin(); it != undone.rend(); ++it) {
        if (!it->second) {
            it->second = true;
            break;
        }
    }
    if (found == undone) return true;
    HistoryState redone = acknowledged;
    for (auto& step : redone) {
        if (step.second) {
            step.second = false;
            break;
        }
    }
    if (found == redone) return true;
    HistoryState added;
    for (const auto& step : acknowledged) {
        if (!step.second) added.push_back(step);
    }
    // The bound may have let the oldest go to make room.
    if (found.empty() || found.size() > added.size() + 1 || found.back().second) return false;
    const std::size_t kept = found.size() - 1;
    return std::equal(found.begin(), found.end() - 1, added.end() - static_cast<std::ptrdiff_t>(kept)) &&
           (added.empty() || found.back().first > added.back().first);
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<KillRun> run = killRunOf(argc, argv);
    if (!run) return 2;
    const int kills = run->kills;
    const unsigned seed = run->seed;
    std::printf("history_crash %d kills, seed %u\n", kills, seed);

    const FamilyFile live(QStringLiteral("live.mdb"));
    // Partners listed on one side only: Mend all has thousands of them to write.
    live.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO Individual (Name, Spouse1) SELECT 'Parent ' || i, 'Partner ' || i FROM n")
                  .arg(Couples));
    live.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO Individual (Name) SELECT 'Partner ' || i FROM n")
                  .arg(Couples));
    const QStringList start = tableDump(live.path());
    const QString copy = live.folder() + QStringLiteral("/undone.mdb");
    std::mt19937 timing(seed);
    HistoryState acknowledged;
    int failures = 0;

    for (int round = 0, killed = 0; killed < kills; ++round) {
        int reports[2];
        if (pipe(reports) != 0) return 2;
        const pid_t child = fork();
        if (child == 0) {
            close(reports[0]);
            runChild(live.path(), seed + static_cast<unsigned>(round), reports[1]);
        }
        close(reports[1]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, LongestWaitUs)(timing)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        acknowledged = lastReport(reports[0], acknowledged);
        close(reports[0]);
        if (!WIFSIGNALED(status) && WEXITSTATUS(status) != 0) {
            std::printf("round %d: the process ended with %d\n", round, WEXITSTATUS(status));
            ++failures;
            continue;
        }
        ++killed;
        const auto fail = [&](const std::string& what) {
            std::printf("round %d (seed %u): %s\n", round, seed + static_cast<unsigned>(round), what.c_str());
            ++failures;
        };
        // Opening for writing rolls back what the killed process left half written.
        const std::string integrity = integrityCheck(live.path());
        if (integrity != "ok") fail("integrity_check of the family file says " + integrity);
        for (const Backup& backup : ListBackups(live.path())) {
            const std::string answer = integrityCheck(backup.path);
            if (answer != "ok") fail("integrity_check of a backup says " + answer);
        }
        if (ListBackups(live.path()).size() > static_cast<std::size_t>(KeptBackups)) fail("more than five backups");
        HistoryState found;
        {
            SQLite::Database db(live.path().toStdString());
            found = historyIn(db);
        }
        if (!oneStepFrom(acknowledged, found)) fail("the history lost a step that was acknowledged");
        acknowledged = found;

        // Every step undone, on a copy: the family as it started, no record differing.
        QFile::remove(copy);
        QFile::copy(live.path(), copy);
        if (!OpenDB(copy)) return 2;
        if (const auto oldest = FamilyDb->history()->steps(); !oldest.empty()) {
            const History::Outcome outcome = FamilyDb->history()->undo(oldest.back().id);
            if (!outcome.done) fail("undoing the whole history found records that differ");
        }
        CloseDB();
        // Once the bound let the oldest steps go, the start is out of reach.
        if (found.size() < static_cast<std::size_t>(HistoryStepLimit) && tableDump(copy) != start)
            fail("undoing the whole history does not give back the family as it started");
    }
    std::printf("%d kills, %zu steps in the history, %d failures\n", kills, acknowledged.size(), failures);
    return failures == 0 ? 0 : 1;
}
