#pragma once

#include "relationship.h"

#include <QDialog>
#include <functional>

class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTextBrowser;
class QUrl;
class SearchIndex;
class frmMain;

// How related: the current individual and a second person, each box completing names as the search
// finds them. The answer comes in words with the path through the family, each name a link; a link
// closes the window and the caller shows that individual.
class frmHowRelated : public QDialog
{
    Q_OBJECT
public:
    frmHowRelated(frmMain& main, Database& db, const SearchIndex& index, const QString& first);
    ~frmHowRelated() override;

    // The name of the link followed, empty when the window was closed otherwise.
    const QString& chosenName() const { return m_chosen; }

    QLabel* labFirst;
    QLineEdit* tFirst;
    QLabel* labSecond;
    QLineEdit* tSecond;
    QPushButton* cAnswer;
    QPushButton* cShowAll;
    QTextBrowser* tAnswer;
    QPushButton* cClose;

private:
    // The handler run inside the main window's guard.
    std::function<void()> guarded(void (frmHowRelated::*handler)());
    QCompleter* completerFor(QLineEdit* box);
    void complete(QLineEdit* box, QStringListModel* names, const QString& typed);
    void cAnswer_Click();
    void cShowAll_Click();
    void tAnswer_AnchorClicked(const QUrl& link);
    // The relationships as text, each path's names links into m_linked, and where a name had to be
    // taken as its first record.
    void show(const std::vector<Relationship>& found, bool marked, const QStringList& choices);

    frmMain& m_main;
    Database& m_db;
    const SearchIndex& m_index;
    QStringList m_linked;
    QString m_chosen;
};

// Family > How related: afterwards shows the chosen individual as a double-click on a relative does.
void ShowHowRelated(frmMain& main);
