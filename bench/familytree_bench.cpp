// Opening the family tree window on a large family, beside bare SQLite finding the same people by
// name, so the ratio is what reading, drawing and painting the tree add to the finds.

#include "benchfiles.h"
#include "benchwidgets.h"

#include "family.h"
#include "familytree.h"
#include "frmfamilytree.h"
#include "frmmain.h"
#include "seams.h"
#include "treebox.h"
#include "treeoutput.h"
#include "treeview.h"

#include <QApplication>
#include <map>

namespace
{

constexpr int Candidates = 200;

void TreeSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Every name the tree was read with, the centre first: one find each.
std::vector<std::string> namesRead(const FamilyTree& tree)
{
    std::vector<std::string> names;
    for (const auto& person : tree.ancestors)
        if (person) names.push_back(person->name.toStdString());
    for (const TreeSpouse& spouse : tree.spouses)
        names.push_back(spouse.person.name.toStdString());
    for (const TreeChild& child : tree.children) {
        names.push_back(child.person.name.toStdString());
        for (const TreePerson& grandchild : child.children)
            names.push_back(grandchild.name.toStdString());
    }
    return names;
}

// Of names spread over the file, the one with the largest tree: both benchmarks open on it.
const std::vector<std::string>& largestTree(const std::string& path)
{
    static std::map<std::string, std::vector<std::string>> found;
    std::vector<std::string>& names = found[path];
    if (!names.empty()) return names;
    const bool wasOpen = IsDBOpen();
    if (!wasOpen && !OpenDB(QString::fromStdString(path))) return names;
    {
        // Its statements end before the file may be closed.
        FamilyTreeReader reader(*FamilyDb);
        for (const std::string& candidate : sampleNames(path, Candidates)) {
            std::vector<std::string> read = namesRead(reader.read(QString::fromStdString(candidate)));
            if (read.size() > names.size()) names = std::move(read);
        }
    }
    if (!wasOpen) CloseDB();
    return names;
}

// From the menu command to the tree painted: read, draw, show, lay out, paint; then closed.
void BM_FamilyTreeOpen(benchmark::State& state)
{
    benchApplication();
    if (!openFamily(state)) return;
    CloseOnReturn close;
    const std::vector<std::string>& names = largestTree(familyFile(state));
    if (names.empty() || !FindIndividual(QString::fromStdString(names.front()))) {
        state.SkipWithError("no centre");
        return;
    }
    frmMain main(desktopSeams());
    for (auto _ : state) {
        frmFamilyTree window(main, desktopPictures());
        window.show();
        QCoreApplication::processEvents();
        window.viewTree->viewport()->repaint();
        benchmark::DoNotOptimize(window.viewTree->boxes().size());
    }
    state.counters["boxes"] = static_cast<double>(names.size());
}

// Reading the tree alone, without the window: the cost of the reading over the bare finds.
void BM_FamilyTreeRead(benchmark::State& state)
{
    if (!openFamily(state)) return;
    CloseOnReturn close;
    const std::vector<std::string>& names = largestTree(familyFile(state));
    if (names.empty()) {
        state.SkipWithError("no centre");
        return;
    }
    const QString centre = QString::fromStdString(names.front());
    FamilyTreeReader reader(*FamilyDb);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(centre));
    state.counters["boxes"] = static_cast<double>(names.size());
}

// The finds of every person of the tree by name, each row read as the program holds fields.
void BM_BareFamilyTreeOpen(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    const std::vector<std::string>& names = largestTree(path);
    BareDb db(path);
    BareStatement find(db, "SELECT * FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    BareRow row;
    for (auto _ : state) {
        for (const std::string& name : names) {
            find.bind(1, name);
            if (find.step()) readRow(find, row);
            find.reset();
            benchmark::DoNotOptimize(row.data());
        }
    }
    state.counters["boxes"] = static_cast<double>(names.size());
}

} // namespace

BENCHMARK(BM_FamilyTreeOpen)->Apply(TreeSizes);
BENCHMARK(BM_BareFamilyTreeOpen)->Apply(TreeSizes);
BENCHMARK(BM_FamilyTreeRead)->Apply(TreeSizes);
// The same finds are the twin of both.
BENCHMARK(BM_BareFamilyTreeOpen)->Name("BM_BareFamilyTreeRead")->Apply(TreeSizes);
