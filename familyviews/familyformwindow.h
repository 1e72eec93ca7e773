#pragma once

#include "familyform.h"

#include <QDialog>
#include <memory>
#include <vector>

class frmMain;
class QComboBox;
class QCompleter;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

// One person's row of the family form: the name, whether a record bears it, and the fields.
struct FamilyFormRow {
    QLineEdit* name = nullptr;
    QLabel* state = nullptr;
    QComboBox* sex = nullptr;
    QLineEdit* bornDate = nullptr;
    QLineEdit* bornPlace = nullptr;
    QLineEdit* deadDate = nullptr;  // partners only
    QLineEdit* deadPlace = nullptr; // partners only
};

// The family form: a couple, their marriage and up to fifteen children, entered once and written on
// both sides of every relation when OK is pressed (Enter); Esc cancels and writes nothing.
class frmFamily : public QDialog
{
    Q_OBJECT
public:
    enum class Focus { FirstPartner, SecondPartner, NewChild };
    frmFamily(frmMain& main, QWidget* parent, const FamilyForm& form, Focus focus);
    ~frmFamily() override;

    FamilyForm form() const;

    std::array<FamilyFormRow, 2> partners;
    QLineEdit* tMarriedStart;
    QLineEdit* tMarriedEnd;
    std::vector<FamilyFormRow> children;
    QPushButton* cAddChild;
    QPushButton* cOK;
    QPushButton* cCancel;

    // A child row, filled with the person; false when the form holds fifteen already.
    bool addChild(const FormPerson& child = {});

private:
    FamilyFormRow makeRow(QWidget* parent, QGridLayout* grid, int line, const QString& objectPrefix,
                          bool partner);
    void fillRow(const FamilyFormRow& row, const FormPerson& person);
    void nameEdited(const QString& text);
    void nameLeft(const FamilyFormRow& row);
    void showState(const FamilyFormRow& row);
    void orderTabs();
    void cOK_Click();

    frmMain& m_main;
    QWidget* m_childArea;
    QGridLayout* m_childGrid;
    QStringListModel* m_completions;
    std::unique_ptr<Recordset> m_lookup;
};

// Opens the family form and, when OK wrote the family, shows the main window's record again. True when
// something was written.
bool ShowFamilyForm(frmMain& main, QWidget* parent, const FamilyForm& form, frmFamily::Focus focus);
// Family > Add family: the individual shown as a partner.
void ShowAddFamily(frmMain& main);
