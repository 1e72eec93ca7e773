/*
 * Builds the dialog in which a family is typed, fills it from a FamilyForm and reads it back into
 * one when OK is pressed. makeRow creates the boxes of a person and connects the name box: typing
 * refreshes the shared completion list, a changed text updates the state label, and leaving the
 * box lets nameLeft copy in what the records hold. Lookups go through m_lookup, a recordset of the
 * form's own. The family file is written in cOK_Click alone, after the dates, the refusals and the
 * differences have been dealt with in that order. The two functions at the end open the window and
 * show the main window's record again after a write.
 */
#include "familyformwindow.h"

#include "calendar.h"
#include "controls.h"
#include "family.h"
#include "familycheckwindow.h"
#include "frmmain.h"
#include "namerows.h"
#include "textbox.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>

namespace
{

const QString Title = QStringLiteral("Add family");
// Enough to choose from, few enough to read at a glance.
constexpr int CompletionsShown = 12;

// The length limit is that of mm/dd/yyyy, ten characters. It does not make the text a date: that
// is tested in cOK_Click, so a half-typed date may stand here until then.
QLineEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* box = new LineBox(parent);
    box->setObjectName(name);
    box->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    box->setMaxLength(10);
    box->setMinimumWidth(90);
    return box;
}

// Puts a caption in row 0, which is why the rows of people start at 1. The label is made without a
// parent and gets one from the grid, so the grid must already be set on its widget.
QLabel* header(QGridLayout* grid, int column, const QString& text)
{
    auto* label = new QLabel(text);
    grid->addWidget(label, 0, column);
    return label;
}

// The search is exact and heeds case: with the list "", "Male", "Female", the text "male" is not
// found, is added as a fourth entry and becomes the current one. An empty sex finds the blank
// first entry.
void setSex(QComboBox* box, const QString& sex)
{
    // A sex that another program wrote is shown, and kept, as it is.
    if (box->findText(sex) < 0) box->addItem(sex);
    box->setCurrentIndex(box->findText(sex));
}

// Takes the texts as typed, without trimming them. A child's row has no boxes for a death, so
// those two fields keep their defaults.
FormPerson personOf(const FamilyFormRow& row)
{
    FormPerson p;
    p.name = row.name->text();
    p.sex = row.sex->currentText();
    p.birthDate = row.bornDate->text();
    p.birthPlace = row.bornPlace->text();
    if (row.deadDate) p.deathDate = row.deadDate->text();
    if (row.deadPlace) p.deathPlace = row.deadPlace->text();
    return p;
}

// True when nothing but the name is filled in. nameLeft asks this before it copies a record into
// the row, so that details already typed are not replaced. The name itself is not looked at.
bool onlyNamed(const FamilyFormRow& row)
{
    const FormPerson p = personOf(row);
    return p.sex.isEmpty() && p.birthDate.isEmpty() && p.birthPlace.isEmpty() && p.deathDate.isEmpty() &&
           p.deathPlace.isEmpty();
}

} // namespace

// Makes every widget first and fills them afterwards. The order matters: filling a row uses
// m_lookup, and addChild ends in orderTabs, which needs the marriage boxes and the three buttons
// to exist.
frmFamily::frmFamily(frmMain& main, QWidget* parent, const FamilyForm& form, Focus focus)
    : QDialog(parent), m_main(main), m_completions(new QStringListModel(this)),
      m_lookup(FamilyDb->OpenRecordset())
{
    setObjectName(QStringLiteral("frmFamily"));
    setWindowTitle(Title);
    setSizeGripEnabled(true);

    auto* couple = new QGroupBox(QStringLiteral("Couple"), this);
    auto* coupleGrid = new QGridLayout(couple);
    // Column 0 holds the row captions, so the headings start at 1. The blank one stands over the
    // state label, which has no heading.
    int column = 1;
    for (const QString& text : {QStringLiteral("Name"), QString(), QStringLiteral("Sex"), QStringLiteral("Born"),
                                QStringLiteral("Place"), QStringLiteral("Died"), QStringLiteral("Place")})
        header(coupleGrid, column++, text);
    const QString captions[] = {QStringLiteral("&Father"), QStringLiteral("&Mother")};
    const QString prefixes[] = {QStringLiteral("Father"), QStringLiteral("Mother")};
    for (int k = 0; k < 2; ++k) {
        auto* caption = new QLabel(captions[k], couple);
        coupleGrid->addWidget(caption, k + 1, 0);
        partners[static_cast<std::size_t>(k)] = makeRow(couple, coupleGrid, k + 1, prefixes[k], true);
        caption->setBuddy(partners[static_cast<std::size_t>(k)].name);
    }
    auto* married = new QLabel(QStringLiteral("Ma&rried"), couple);
    coupleGrid->addWidget(married, 3, 0);
    tMarriedStart = dateBox(couple, QStringLiteral("tMarriedStart"));
    married->setBuddy(tMarriedStart);
    // The marriage dates share the columns of the dates above them: the start stands under Born
    // (4) and the end under Died (6), with "until" between.
    coupleGrid->addWidget(tMarriedStart, 3, 4);
    coupleGrid->addWidget(new QLabel(QStringLiteral("until"), couple), 3, 5);
    tMarriedEnd = dateBox(couple, QStringLiteral("tMarriedEnd"));
    coupleGrid->addWidget(tMarriedEnd, 3, 6);
    coupleGrid->setColumnStretch(1, 3);
    coupleGrid->setColumnStretch(5, 2);
    coupleGrid->setColumnStretch(7, 2);

    auto* childBox = new QGroupBox(QStringLiteral("Children"), this);
    auto* scroll = new QScrollArea(childBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_childArea = new QWidget(scroll);
    m_childGrid = new QGridLayout(m_childArea);
    column = 1;
    for (const QString& text : {QStringLiteral("Name"), QString(), QStringLiteral("Sex"), QStringLiteral("Born"),
                                QStringLiteral("Place")})
        header(m_childGrid, column++, text);
    m_childGrid->setColumnStretch(1, 3);
    m_childGrid->setColumnStretch(5, 2);
    // The row below the last possible child takes up the spare height, so that a few children stay
    // together at the top instead of being spread over the area.
    m_childGrid->setRowStretch(FamilyForm::MaxChildren + 1, 1);
    scroll->setWidget(m_childArea);
    cAddChild = new QPushButton(QStringLiteral("&Add child"), childBox);
    cAddChild->setObjectName(QStringLiteral("cAddChild"));
    // Without this, Enter could press this button instead of the dialog's default one when the
    // focus is on it or near it.
    cAddChild->setAutoDefault(false);
    auto* childLayout = new QVBoxLayout(childBox);
    childLayout->addWidget(scroll, 1);
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(cAddChild);
    addLine->addStretch();
    childLayout->addLayout(addLine);

    QHBoxLayout* buttons = okCancelRow(this, cOK, cCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(couple);
    layout->addWidget(childBox, 1);
    layout->addLayout(buttons);

    // Both partners are filled before the window is shown, and each fill also sets the row's state
    // label.
    for (std::size_t k = 0; k < 2; ++k)
        fillRow(partners[k], form.partners[k]);
    showText(tMarriedStart, form.marriageStart);
    showText(tMarriedEnd, form.marriageEnd);
    for (const FormPerson& child : form.children)
        addChild(child);
    // An empty row to type the next child in.
    addChild();

    // addChild returns false when the form is full; the focus then stays where it was.
    connect(cAddChild, &QPushButton::clicked, this, [this] {
        m_main.runGuarded([this] {
            if (addChild()) children.back().name->setFocus();
        });
    });
    connect(cOK, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cOK_Click(); }); });
    connect(cCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Opens larger than the layout asks for. The added height goes to the children, whose box is
    // the one with a stretch in the window's layout.
    resize(sizeHint().width() + 120, sizeHint().height() + 160);
    switch (focus) {
    case Focus::FirstPartner:
        partners[0].name->setFocus();
        break;
    case Focus::SecondPartner:
        partners[1].name->setFocus();
        break;
    case Focus::NewChild:
        // There is a last row to take here: either the blank one added above or, when the form
        // came with all fifteen children and no blank row fitted, the fifteenth child.
        children.back().name->setFocus();
        break;
    }
}

// m_lookup and the row lists go when this body ends, but the boxes live until the base class's
// destructor. An editingFinished sent in between would run nameLeft on members that no longer
// exist.
frmFamily::~frmFamily()
{
    // Hiding a window that is being destroyed takes the focus from its box, after the members the
    // handlers use have gone.
    for (const FamilyFormRow& row : partners)
        QObject::disconnect(row.name, nullptr, this, nullptr);
    for (const FamilyFormRow& row : children)
        QObject::disconnect(row.name, nullptr, this, nullptr);
}

// Makes the boxes of one person and places them on the given grid line. A child's row leaves the
// two death pointers null, and code that walks a row has to test them.
FamilyFormRow frmFamily::makeRow(QWidget* parent, QGridLayout* grid, int line, const QString& objectPrefix,
                                 bool partner)
{
    FamilyFormRow row;
    auto* name = new TextBox(parent);
    name->setObjectName(QStringLiteral("t%1Name").arg(objectPrefix));
    name->setMinimumWidth(180);
    // Each name box has its own completer, but all share one model. That works because the list is
    // refilled from the text of the box being typed in.
    auto* completer = new QCompleter(m_completions, name);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(CompletionsShown);
    // The names are read before the completer filters them: connected before the completer's own.
    connect(name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_main.runGuarded([&] { nameEdited(text); }); });
    name->setCompleter(completer);
    row.name = name;
    row.state = new QLabel(parent);
    row.state->setObjectName(QStringLiteral("lab%1State").arg(objectPrefix));
    row.state->setMinimumWidth(row.state->fontMetrics().horizontalAdvance(QStringLiteral("existing record")));
    row.sex = new QComboBox(parent);
    row.sex->setObjectName(QStringLiteral("cbo%1Sex").arg(objectPrefix));
    row.sex->addItems({QString(), QStringLiteral("Male"), QStringLiteral("Female")});
    row.bornDate = dateBox(parent, QStringLiteral("t%1BornDate").arg(objectPrefix));
    row.bornPlace = new LineBox(parent);
    row.bornPlace->setObjectName(QStringLiteral("t%1BornPlace").arg(objectPrefix));
    QWidget* cells[] = {row.name, row.state, row.sex, row.bornDate, row.bornPlace, nullptr, nullptr};
    if (partner) {
        row.deadDate = dateBox(parent, QStringLiteral("t%1DeadDate").arg(objectPrefix));
        row.deadPlace = new LineBox(parent);
        row.deadPlace->setObjectName(QStringLiteral("t%1DeadPlace").arg(objectPrefix));
        cells[5] = row.deadDate;
        cells[6] = row.deadPlace;
    }
    // Stops at the first null cell: a child's five cells go to columns 1 to 5, a partner's seven
    // to columns 1 to 7.
    for (int c = 0; c < 7 && cells[c]; ++c)
        grid->addWidget(cells[c], line, c + 1);
    // These two connections come last because the handlers copy the row, and the copy must hold
    // all its pointers. As a copy it also stays valid when the children vector grows and moves its
    // elements, which nameLeft itself can cause.
    connect(name, &QLineEdit::textChanged, this, [this, row] { m_main.runGuarded([&] { showState(row); }); });
    connect(name, &QLineEdit::editingFinished, this, [this, row] { m_main.runGuarded([&] { nameLeft(row); }); });
    return row;
}

bool frmFamily::addChild(const FormPerson& child)
{
    const int n = static_cast<int>(children.size());
    if (n >= FamilyForm::MaxChildren) return false;
    auto* number = new QLabel(QString::number(n + 1), m_childArea);
    m_childGrid->addWidget(number, n + 1, 0);
    children.push_back(makeRow(m_childArea, m_childGrid, n + 1, QStringLiteral("Child%1").arg(n + 1), false));
    fillRow(children.back(), child);
    cAddChild->setEnabled(children.size() < static_cast<std::size_t>(FamilyForm::MaxChildren));
    // Comes after the row has joined children, because orderTabs takes the rows from there.
    orderTabs();
    return true;
}

// Sets every box the row has, with empty values too, so whatever was typed there is lost. Callers
// decide beforehand whether that is wanted.
void frmFamily::fillRow(const FamilyFormRow& row, const FormPerson& person)
{
    showText(row.name, person.name);
    setSex(row.sex, person.sex);
    showText(row.bornDate, person.birthDate);
    showText(row.bornPlace, person.birthPlace);
    if (row.deadDate) showText(row.deadDate, person.deathDate);
    if (row.deadPlace) showText(row.deadPlace, person.deathPlace);
    // Called directly because a box given the text it already holds sends no textChanged, and the
    // label would not be worked out again.
    showState(row);
}

// Runs on textEdited, which a user's typing sends and setText does not, so filling rows from
// records does not search for completions.
void frmFamily::nameEdited(const QString& text)
{
    m_completions->setStringList(NameCompletions(*FamilyDb, text, CompletionsShown));
}

// Searches by the tidied name, so stray spacing that TidyName removes does not affect the result.
// The search moves m_lookup and leaves the main window's recordset where it is.
void frmFamily::showState(const FamilyFormRow& row)
{
    const QString name = TidyName(row.name->text());
    if (name.isEmpty()) {
        row.state->clear();
        return;
    }
    m_lookup->FindFirst(name);
    row.state->setText(m_lookup->NoMatch() ? QStringLiteral("new record") : QStringLiteral("existing record"));
}

// Runs when a name box is left or Enter is pressed in it. A name without a record changes nothing.
// A known one may fill its own row and, if it is a partner's, also the marriage and the children.
void frmFamily::nameLeft(const FamilyFormRow& row)
{
    const QString name = TidyName(row.name->text());
    if (name.isEmpty()) return;
    m_lookup->FindFirst(name);
    if (m_lookup->NoMatch()) return;
    // A person of the family: the form shows what the record holds.
    if (onlyNamed(row)) fillRow(row, ReadFormPerson(*FamilyDb, name));
    // The row is a copy, so it is recognised by its name box, which the copy shares with the
    // original.
    const bool partner = row.name == partners[0].name || row.name == partners[1].name;
    const bool childless = std::all_of(children.begin(), children.end(),
                                       [](const FamilyFormRow& c) { return c.name->text().trimmed().isEmpty(); });
    // Once a child has a name the children are not read in again. This also keeps a later visit to
    // a partner's box from undoing changes to children filled in earlier.
    if (!partner || !childless) return;
    // Two partners already married: their family as the records hold it.
    const FamilyForm family = ReadFamilyForm(*FamilyDb, TidyName(partners[0].name->text()),
                                             TidyName(partners[1].name->text()));
    // The two dates go together: if either was typed, both boxes are left as they are.
    if (tMarriedStart->text().isEmpty() && tMarriedEnd->text().isEmpty()) {
        showText(tMarriedStart, family.marriageStart);
        showText(tMarriedEnd, family.marriageEnd);
    }
    // Uses the rows already there before adding more. With one blank row and three children in the
    // records, the first child fills that row and two rows are added; the loop ends early if the
    // form is full.
    for (std::size_t c = 0; c < family.children.size(); ++c) {
        if (c >= children.size() && !addChild()) break;
        fillRow(children[c], family.children[c]);
    }
    // Leaves a blank row for a further child. When no children were read the existing blank row
    // serves, so rows do not pile up each time a partner's box is left.
    if (!family.children.empty()) addChild();
}

// Sets the whole chain anew each time. Boxes of a child added later would otherwise come after the
// buttons, in the order they were created.
void frmFamily::orderTabs()
{
    std::vector<QWidget*> order;
    const auto rowOrder = [&order](const FamilyFormRow& row) {
        for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.sex, row.bornDate, row.bornPlace,
                                                          row.deadDate, row.deadPlace}) {
            if (w) order.push_back(w);
        }
    };
    rowOrder(partners[0]);
    rowOrder(partners[1]);
    order.push_back(tMarriedStart);
    order.push_back(tMarriedEnd);
    for (const FamilyFormRow& row : children)
        rowOrder(row);
    order.insert(order.end(), {cAddChild, cOK, cCancel});
    // The pairs are linked from front to back, since each call places the second widget behind the
    // first.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Blank child rows are included, so whoever takes the form has to expect people without a name.
FamilyForm frmFamily::form() const
{
    FamilyForm f;
    for (std::size_t k = 0; k < 2; ++k)
        f.partners[k] = personOf(partners[k]);
    f.marriageStart = tMarriedStart->text();
    f.marriageEnd = tMarriedEnd->text();
    for (const FamilyFormRow& row : children)
        f.children.push_back(personOf(row));
    return f;
}

// Goes through three gates before writing: malformed dates, refusals from the plan, and
// differences the user must agree to. Each return leaves the window open with everything typed
// still in it.
void frmFamily::cOK_Click()
{
    // A date that is no date is refused where it was typed, as the main window's date boxes refuse it.
    std::vector<QLineEdit*> dates{tMarriedStart, tMarriedEnd};
    for (const FamilyFormRow& row : partners)
        dates.insert(dates.end(), {row.bornDate, row.deadDate});
    for (const FamilyFormRow& row : children)
        dates.push_back(row.bornDate);
    // The first bad date in the order marriage, partners, children is reported and gets the focus.
    // An empty box passes, as a date may be left out.
    for (QLineEdit* box : dates) {
        if (!box->text().trimmed().isEmpty() && !IsDate(box->text().trimmed())) {
            m_main.seams().messages.information(QStringLiteral("The date format is mm/dd/yyyy."),
                                                QStringLiteral("Date Input"));
            box->setFocus();
            return;
        }
    }
    // The form is read once, and the same values are planned and written.
    const FamilyForm f = form();
    const FamilyPlan plan = PlanFamilyForm(*FamilyDb, f);
    if (!plan.refusals.isEmpty()) {
        m_main.seams().messages.information(
            plan.refusals.join(QLatin1Char('\n')) + QStringLiteral("\n\nNothing was written."), Title);
        return;
    }
    if (!plan.differing.isEmpty() &&
        !m_main.seams().messages.question(
            plan.differing.join(QLatin1Char('\n')) +
                QStringLiteral("\n\nKeep what the family file holds there and write the rest?"),
            Title))
        return;
    // Writing comes before accept: if it throws, accept is not reached and the window does not
    // close as if the family had been written.
    WriteFamilyForm(*FamilyDb, f);
    accept();
}

// Cancelling returns before the main window is touched. After OK its record may be out of date,
// because the form writes beside the main window's recordset.
bool ShowFamilyForm(frmMain& main, QWidget* parent, const FamilyForm& form, frmFamily::Focus focus)
{
    frmFamily window(main, parent, form, focus);
    if (window.exec() != QDialog::Accepted) return false;
    ShowRecordAgain(main);
    return true;
}

// Does nothing without a current record. The focus goes to the partner still to be entered: the
// first row if StartFamilyForm left it blank, otherwise the second.
void ShowAddFamily(frmMain& main)
{
    if (!IndividualSet->HasCurrentRecord()) return;
    const FamilyForm form =
        StartFamilyForm(*FamilyDb, IndividualSet->Value(NameField).value_or(QString()), FormStart::Partner);
    ShowFamilyForm(main, &main, form,
                   form.partners[0].name.isEmpty() ? frmFamily::Focus::FirstPartner
                                                   : frmFamily::Focus::SecondPartner);
}
