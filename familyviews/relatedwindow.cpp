/*
 * Tells how two people named in a dialog are related and lets the user go from the answer to one
 * of them. The typed names go to a RelationshipFinder, and show turns what it finds into HTML,
 * with each person on a path a numbered link into m_linked. Clicking a link stores that name in
 * m_chosen and closes the window, after which ShowHowRelated moves the main window to it. As the
 * user types, the search index supplies the names offered.
 */
#include "relatedwindow.h"

#include "family.h"
#include "frmmain.h"
#include "searchwindow.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// How many names a box offers as it completes.
constexpr std::size_t Offered = 20;

} // namespace

frmHowRelated::frmHowRelated(frmMain& main, Database& db, const SearchIndex& index, const QString& first)
    : QDialog(&main), m_main(main), m_db(db), m_index(index)
{
    setObjectName(QStringLiteral("frmHowRelated"));
    setWindowTitle(QStringLiteral("How related"));
    setSizeGripEnabled(true);
    labFirst = new QLabel(QStringLiteral("&First person"), this);
    tFirst = new QLineEdit(first, this);
    tFirst->setObjectName(QStringLiteral("tFirst"));
    labFirst->setBuddy(tFirst);
    labSecond = new QLabel(QStringLiteral("S&econd person"), this);
    tSecond = new QLineEdit(this);
    tSecond->setObjectName(QStringLiteral("tSecond"));
    labSecond->setBuddy(tSecond);
    cAnswer = new QPushButton(QStringLiteral("&Answer"), this);
    cAnswer->setObjectName(QStringLiteral("cAnswer"));
    cShowAll = new QPushButton(QStringLiteral("&Show all"), this);
    cShowAll->setObjectName(QStringLiteral("cShowAll"));
    tAnswer = new QTextBrowser(this);
    tAnswer->setObjectName(QStringLiteral("tAnswer"));
    // The links are only numbers into m_linked; the browser must not follow them itself, and still
    // emits anchorClicked.
    tAnswer->setOpenLinks(false);
    tAnswer->setAccessibleName(QStringLiteral("Answer"));
    cClose = new QPushButton(QStringLiteral("Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    // Buttons of a dialog are auto-default unless told otherwise, and Enter in a name box would
    // then press one besides answering.
    for (QPushButton* button : {cAnswer, cShowAll, cClose})
        button->setAutoDefault(false);

    auto* boxes = new QGridLayout;
    boxes->addWidget(labFirst, 0, 0);
    boxes->addWidget(tFirst, 0, 1);
    boxes->addWidget(labSecond, 1, 0);
    boxes->addWidget(tSecond, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cAnswer);
    buttons->addWidget(cShowAll);
    buttons->addStretch(1);
    buttons->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(tAnswer, 1);
    layout->addLayout(buttons);
    resize(560, 400);

    for (QLineEdit* box : {tFirst, tSecond}) {
        box->setCompleter(completerFor(box));
        connect(box, &QLineEdit::returnPressed, this, guarded(&frmHowRelated::cAnswer_Click));
    }
    connect(cAnswer, &QPushButton::clicked, this, guarded(&frmHowRelated::cAnswer_Click));
    connect(cShowAll, &QPushButton::clicked, this, guarded(&frmHowRelated::cShowAll_Click));
    connect(tAnswer, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { m_main.runGuarded([&] { tAnswer_AnchorClicked(link); }); });
    connect(cClose, &QPushButton::clicked, this, &QDialog::reject);
    tSecond->setFocus();
}

frmHowRelated::~frmHowRelated() = default;

std::function<void()> frmHowRelated::guarded(void (frmHowRelated::*handler)())
{
    return [this, handler] { m_main.runGuarded([this, handler] { (this->*handler)(); }); };
}

QCompleter* frmHowRelated::completerFor(QLineEdit* box)
{
    auto* names = new QStringListModel(this);
    auto* completer = new QCompleter(names, this);
    // The index has already picked the names, so the completer shows the list as it stands; its
    // own filtering by prefix could drop some of them.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    connect(box, &QLineEdit::textEdited, this, [this, box, names](const QString& typed) {
        m_main.runGuarded([&] { complete(box, names, typed); });
    });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
            guarded(&frmHowRelated::cAnswer_Click));
    return completer;
}

void frmHowRelated::complete(QLineEdit* box, QStringListModel* names, const QString& typed)
{
    // All matches are sorted before the cut, so the names offered are the first in order of name
    // and not merely the first found.
    std::vector<std::uint32_t> rows = m_index.find(SearchTerms::parse(typed), false);
    m_index.sort(rows, SearchColumn::Name, true);
    QStringList offered;
    for (const std::uint32_t row : rows) {
        // The limit counts different names: thirty rows with twelve names among them offer twelve.
        if (offered.size() == static_cast<qsizetype>(Offered)) break;
        const QString name = m_index.name(row);
        if (!offered.contains(name)) offered.append(name);
    }
    names->setStringList(offered);
    if (!offered.isEmpty()) box->completer()->complete();
}

void frmHowRelated::cAnswer_Click()
{
    const QString first = tFirst->text().trimmed();
    const QString second = tSecond->text().trimmed();
    if (first.isEmpty() || second.isEmpty()) return;
    RelationshipFinder finder(m_db);
    show({finder.closest(first, second)}, false, finder.choices());
}

void frmHowRelated::cShowAll_Click()
{
    const QString first = tFirst->text().trimmed();
    const QString second = tSecond->text().trimmed();
    if (first.isEmpty() || second.isEmpty()) return;
    RelationshipFinder finder(m_db);
    std::vector<Relationship> all = finder.all(first, second);
    // With no relationship in the full list, the sentence of closest is shown, so the answer has
    // at least one paragraph.
    if (all.empty()) all.push_back(finder.closest(first, second));
    show(all, true, finder.choices());
}

void frmHowRelated::show(const std::vector<Relationship>& found, bool marked, const QStringList& choices)
{
    // Emptied with each new answer, since the numbers in the links count from 0 for the text now
    // shown.
    m_linked.clear();
    QString html;
    for (const Relationship& r : found) {
        html += QStringLiteral("<p><b>") + r.sentence.toHtmlEscaped() + QStringLiteral("</b>");
        if (marked && !r.path.isEmpty())
            html += r.blood ? QStringLiteral(" (blood)") : QStringLiteral(" (by marriage)");
        if (!r.path.isEmpty()) html += QStringLiteral("<br>");
        for (qsizetype i = 0; i < r.path.size(); ++i) {
            if (i > 0) html += QStringLiteral(" \u2192 ");
            // The number is the place the name gets in m_linked by the append below, counted on
            // through all paths: after a first path of three names, #0 to #2, the second starts at
            // #3. The name is filled in last, so a % in it stays as it is.
            html +=
                QStringLiteral("<a href=\"#%1\">%2</a>").arg(m_linked.size()).arg(r.path[i].toHtmlEscaped());
            m_linked.append(r.path[i]);
        }
        html += QStringLiteral("</p>");
    }
    // Escaping comes before the line breaks are made; the other way round the break tags would be
    // shown as text.
    if (!choices.isEmpty())
        html += QStringLiteral("<p><i>") +
                choices.join(u'\n').toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
                QStringLiteral("</i></p>");
    tAnswer->setHtml(html);
}

void frmHowRelated::tAnswer_AnchorClicked(const QUrl& link)
{
    bool ok = false;
    const int at = link.fragment().toInt(&ok);
    // A fragment that is no number or lies outside m_linked is ignored, and the window stays open.
    if (!ok || at < 0 || at >= m_linked.size()) return;
    m_chosen = m_linked[at];
    accept();
}

void ShowHowRelated(frmMain& main)
{
    const QString current = IndividualSet->Value(NameField).value_or(QString());
    QString chosen;
    {
        // The block ends the dialog before the main window moves, with the chosen name copied out.
        frmHowRelated window(main, *FamilyDb, FamilySearchIndex(), current);
        window.exec();
        chosen = window.chosenName();
    }
    // As in the family tree: the individual shown needs no finding, and a name without a record is
    // offered to be made.
    if (!chosen.isEmpty() && chosen != current) main.DblFindOrAdd(chosen);
}
