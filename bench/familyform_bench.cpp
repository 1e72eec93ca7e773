// The family form on a large family, in the real window on a real X server (bench/run starts one):
// from the command to the form's first paint, filled with a couple and their children, and from a
// letter typed in a name box to its completions drawn; each beside a twin reading the same rows with
// bare SQLite.

#include "benchfiles.h"
#include "benchwidgets.h"

#include "family.h"
#include "familyform.h"
#include "familyformwindow.h"
#include "frmmain.h"
#include "nameprefix.h"
#include "seams.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// The generated families list relatives at random, so no couple there has children that name them
// both. A family the form shows whole is entered into a copy of the file once: a couple and fifteen
// children. The form opens on the father; the copy's path.
const QString Father = QStringLiteral("Bench Father Calder");

std::string familyCopy(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty() || !OpenDB(QString::fromStdString(path))) return {};
    if (!FindIndividual(Father)) {
        FamilyForm form;
        form.partners[0].name = Father;
        form.partners[1].name = QStringLiteral("Bench Mother Bell");
        form.marriageStart = QStringLiteral("06/01/1975");
        for (int c = 1; c <= FamilyForm::MaxChildren; ++c) {
            FormPerson child;
            child.name = QStringLiteral("Bench Child %1 Calder").arg(c);
            child.birthDate = QStringLiteral("1976-01-%1").arg(c, 2, 10, QLatin1Char('0'));
            form.children.push_back(child);
        }
        WriteFamilyForm(*FamilyDb, form);
    }
    CloseDB();
    return path;
}

// The copy opened as Database > Open does; false (benchmark skipped) when it could not be.
bool openCopy(benchmark::State& state)
{
    const std::string path = familyCopy(state);
    if (path.empty() || !OpenDB(QString::fromStdString(path))) {
        state.SkipWithError("the copy with the family was not opened");
        return false;
    }
    return true;
}

// The letters typed before the one timed, of a name three quarters into the file: enough to make the completions a short list.
constexpr int TypedLetters = 3;

void FormSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// The main window the form belongs to, made once and never shown.
frmMain& mainWindow()
{
    static frmMain main(desktopSeams());
    return main;
}

// From the command on an individual to the form painted with the couple and their children.
std::unique_ptr<frmFamily> openForm(QWidget& below, const QString& name)
{
    const FamilyForm form = StartFamilyForm(*FamilyDb, name, FormStart::WithSpouse);
    auto window = std::make_unique<frmFamily>(mainWindow(), &below, form, frmFamily::Focus::NewChild);
    untilPainted(window->cOK, [&] { window->show(); });
    return window;
}

void BM_FamilyFormOpen(benchmark::State& state)
{
    benchApplication();
    if (!openCopy(state)) return;
    CloseOnReturn close;
    const QString name = Father;
    QWidget below;
    below.show();
    // What Qt keeps after the first window of its kind (fonts, style) is no cost of the form's.
    openForm(below, name).reset();
    std::size_t children = 0;
    for (auto _ : state) {
        std::unique_ptr<frmFamily> window = openForm(below, name);
        state.PauseTiming();
        children = window->children.size();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(children);
}

// The rows the form reads: the individual, the first spouse, and each child either lists, each found
// by name through the index.
void BM_BareFamilyFormOpen(benchmark::State& state)
{
    const std::string path = familyCopy(state);
    if (path.empty()) return;
    const std::string name = Father.toStdString();
    BareDb db(path);
    BareStatement find(db, "SELECT * FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    BareRow row;
    const auto read = [&](const std::string& who) {
        find.bind(1, who);
        const bool found = find.step();
        if (found) readRow(find, row);
        find.reset();
        return found;
    };
    for (auto _ : state) {
        read(name);
        const std::optional<QString> spouse = row[SpouseSlots.base];
        BareRow person = row;
        BareRow partner;
        if (spouse && read(spouse->toStdString())) partner = row;
        for (const BareRow* parent : {&person, &partner}) {
            if (parent->empty()) continue;
            for (int slot = ChildSlots.base; slot <= ChildSlots.last && (*parent)[slot]; ++slot)
                read((*parent)[slot]->toStdString());
        }
        benchmark::DoNotOptimize(row.data());
    }
}

// A letter typed into the first empty name box to the completions' popup painted.
void BM_FamilyFormComplete(benchmark::State& state)
{
    benchApplication();
    if (!openCopy(state)) return;
    CloseOnReturn close;
    const QString typed = QString::fromStdString(sampleNames(familyFile(state), 4).back()).left(TypedLetters + 1);
    QWidget below;
    below.show();
    std::unique_ptr<frmFamily> window = openForm(below, Father);
    QLineEdit* box = window->children.back().name;
    box->setFocus();
    QAbstractItemView* popup = box->completer()->popup();
    const QChar last = typed.back();
    for (auto _ : state) {
        state.PauseTiming();
        popup->hide();
        box->setText(typed.left(TypedLetters));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        untilPainted(popup->viewport(), [&] {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(last));
            QCoreApplication::sendEvent(box, &press);
        });
        if (box->completer()->completionCount() == 0) {
            state.SkipWithError("no completion was offered");
            break;
        }
    }
    state.counters["offered"] = box->completer()->completionCount();
}

// The names the completions read: each way of writing the typed letters through the name index.
void BM_BareFamilyFormComplete(benchmark::State& state)
{
    const std::string path = familyCopy(state);
    if (path.empty()) return;
    BareDb db(path);
    const QString typed = QString::fromStdString(sampleNames(familyFile(state), 4).back()).left(TypedLetters + 1);
    BareStatement names(db, "SELECT DISTINCT Name FROM Individual WHERE Name >= ? AND Name < ? AND Name LIKE ? "
                            "ESCAPE '\\' ORDER BY Name LIMIT 12");
    for (auto _ : state) {
        const PrefixSearch search = prefixSearch(typed);
        std::vector<std::string> found;
        for (const NameRange& range : search.ranges) {
            names.bind(1, range.low);
            if (range.high)
                names.bind(2, *range.high);
            else
                sqlite3_bind_blob(names.get(), 2, "", 0, SQLITE_STATIC);
            names.bind(3, search.pattern);
            while (names.step())
                found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)));
        }
        benchmark::DoNotOptimize(found.data());
    }
}

} // namespace

BENCHMARK(BM_FamilyFormOpen)->Apply(FormSizes);
BENCHMARK(BM_BareFamilyFormOpen)->Apply(FormSizes);
BENCHMARK(BM_FamilyFormComplete)->Apply(FormSizes);
BENCHMARK(BM_BareFamilyFormComplete)->Apply(FormSizes);
