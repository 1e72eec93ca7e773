#pragma once

#include "recordset.h"
#include "relations.h"
#include "seams.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QFocusEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The empty family file that new families are copied from: the one beside the program, else the
// installed one.
QString EmptyFamilyFile();

// The main window: the record view of the current individual, the menus, startup, Open and Exit.
// Controls carry the names the rest of the program knows them by; the relative-entry dialogs work on
// the relation lists in place.
class frmMain : public QMainWindow, public RelationLists
{
    Q_OBJECT
public:
    explicit frmMain(Seams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    Seams& seams() { return m_seams; }

    // Startup: the sex entries, the view disabled, then the About window, modally, before the window
    // itself is shown.
    void Load();

    // A family file named on the command line, opened as Database > Open opens the chosen one. A
    // read-only file without individuals, and any file of the installed data folder, is first offered as
    // a writable copy, which is opened instead; a file of the installed folder is otherwise opened for
    // reading only, whoever runs the program.
    void OpenGivenFile(const QString& path);

    // Public operations the other windows call.
    // Opens the family file; on failure shows "Can't open database." and returns false.
    bool OpenDB(const QString& DBName, Database::Access access = Database::Access::AsTheFileAllows);
    void DeleteRecord();
    void ExitDorvane();
    void DblFindOrAdd(const QString& ItemSelected);
    void DeleteAllRecords();

    // The Family menu's items marked with this property are enabled while a family file is open, even
    // without an individual shown: undoing Database > New needs them then.
    static constexpr const char* WhileFileOpen = "whileFileOpen";
    // Before a change that a backup comes before (Database > New, Mend all, an import, the first change
    // of the day): writes one, and when it cannot be written says why and asks whether to go on. True
    // to go on.
    bool BackUpBefore(const QString& change);
    // A copy of the family file at `source` saved where the user chooses, asking again for a name that
    // may not be written over (a family with individuals, one open elsewhere). Nullopt when the user
    // cancelled, or when the copy could not be written, which `failure` then says.
    std::optional<QString> SaveCopyOf(const QString& source, const QString& title, QString* failure);
    // The view after the history changed the file under it: the individual given when it is still
    // there, else the one shown as the file now holds it, else the first; the empty family when none.
    void ShowChangedFile(std::optional<long long> individual);

    // The record view.
    void ShowRecord();
    void ClearRecordView();
    void ShowAge();
    void EnableRecordView();
    void DisableRecordView();

    // Saves the box that has the focus as leaving it would, so that no command loses what was typed.
    // False when a date box refused its text: the message was shown, the focus stays in the box, and
    // the command that asked should not go on.
    bool SaveFocusedBox();
    // Runs an event handler inside the guard. A failure is shown with its description in a plain message
    // box and the view is shown again from the record, so it never shows as saved what the file does not
    // hold. A record that another program changed or deleted is a refusal, told as such. False when the
    // handler failed.
    bool runGuarded(const std::function<void()>& handler);

    // The entries of the relation lists, which the writers of the relation slots read (RelationLists).
    QStringList siblingEntries() const override;
    QStringList childEntries() const override;
    QStringList spouseEntries() const override;
    QStringList dateEntries() const override;

    // Controls, in reading order.
    QFrame* Line1;            // the rule under the menu bar
    QPushButton* cIndividual; // "&Individual": show or create an individual by name
    QLabel* Label5;           // "Name"
    QLineEdit* tName;
    QLabel* Label12;       // "Parents"
    QPushButton* cParents; // Add parents
    QPushButton* cPEdit;   // Edit parents
    QPushButton* cPDelete; // Delete parents
    QLabel* Image1;        // the emblem
    QLabel* Label9;        // "Father"
    QLabel* Label10;       // "Mother"
    QListWidget* listParent;
    QLabel* Label6; // "Sex"
    QComboBox* cboSex;
    QLabel* lAge;      // "Age"
    QLabel* labAge;    // the age in years
    QGroupBox* Frame1; // "Born"
    QLabel* Label1;    // "Date" in Frame1
    QLineEdit* tBornDate;
    QLabel* Label2; // "Place" in Frame1
    QLineEdit* tBornPlace;
    QGroupBox* Frame2; // "Dead"
    QLabel* Label3;    // "Date" in Frame2
    QLineEdit* tDeadDate;
    QLabel* Label4; // "Place" in Frame2
    QLineEdit* tDeadPlace;
    QLabel* Label15;       // the program's name
    QLabel* Label11;       // "Brothers/Sisters"
    QPushButton* cSibling; // Add a brother or sister
    QPushButton* cSEdit;   // Edit the selected brother or sister
    QPushButton* cBDelete; // Delete the selected brother or sister
    QLabel* Label13;       // "Spouses"
    QPushButton* cSpouse;  // Add a spouse
    QPushButton* cHEdit;   // Edit the selected spouse
    QPushButton* cHDelete; // Delete the selected spouse
    QLabel* Label7;        // the header over listDate
    QListWidget* listSibling;
    QListWidget* listSpouse;
    QListWidget* listDate; // the period of each marriage, row for row beside listSpouse
    QLabel* Label8;        // "Remarks"
    QPlainTextEdit* tNote; // the remark
    QLabel* Label14;       // "Children"
    QPushButton* cChild;   // Add a child
    QPushButton* cCEdit;   // Edit the selected child
    QPushButton* cCDelete; // Delete the selected child
    QListWidget* listChild;

    // Menus.
    QMenu* mnuFile; // "&Database"
    QAction* mnuOpen;
    QAction* mnuClear; // "&New": deletes every individual
    QAction* mnuExit;
    QMenu* mnuRecord; // "&Individual"
    QAction* mnuAdd;
    QAction* mnuDelete;
    QAction* mnuFind;
    QMenu* mnuFamily; // "&Family", its items added from familyviews/
    QMenu* mnuHelp;
    QAction* mnuHelp1; // "&Help": the user's guide
    QAction* mnuAbout;

protected:
    // The close box ends the program without the exit question, saving the focused box first.
    void closeEvent(QCloseEvent* event) override;

private:
    // The six boxes written when they lose the focus, and how each writes its field.
    enum class BoxKind { Place, NullWhenEmpty, Date };
    struct EditBox {
        QWidget* widget;
        const char* field;
        BoxKind kind;
    };

    // The layout table: every control with its name, caption and place.
    void createControls();
    void createMenus();
    void layOut();
    void connectHandlers();
    void watchEditBoxes();
    void watchMenuKeys();

    void mnuOpen_Click();
    // The first change of each day is preceded by a backup of the file just opened.
    void watchDailyBackup();
    // What Open does once the file is open: the empty-file message or the first record, Open disabled.
    void showOpenedFile();
    // A writable copy saved where the user chooses, opened in place of the read-only file at `path`.
    void offerWritableCopy(const QString& path, Database::Access access);
    void mnuClear_Click();
    void mnuHelp1_Click();
    void mnuAbout_Click();
    void listSpouse_Click();
    void listDate_Click();
    void list_DblClick(QListWidget* list);

    // Where the user enters and leaves the six boxes.
    void boxFocusChanged(QWidget* widget, const QFocusEvent& event);
    const EditBox* editBox(const QWidget* widget) const;
    QString boxText(const EditBox& box) const;
    // What leaving the box stores in its field; nullopt when a date box refuses its text.
    std::optional<FieldValue> valueToStore(const EditBox& box) const;
    // The LostFocus handler of each of the six boxes: writes the box's field; false when a date box
    // refused its text.
    bool leaveBox(const EditBox& box);
    void refuseDate(const EditBox& box);
    // The view shown again from the record after a failure; when another program took the shown record
    // away, the record that Delete would have shown next.
    void reshowFromRecord(bool followGone) noexcept;
    // After the shown record is gone: the record that followed it, else the first; false when none is
    // left and the window is in its empty-family state.
    bool showFollowingRecord();
    // An open family without a current individual: the view empty and disabled but for cIndividual,
    // which adds the first individual.
    void showEmptyFamily();
    // The record view's controls and menus, all but tName, which EnableRecordView alone touches.
    void setRecordViewEnabled(bool enabled);
    void endProgram();

    Seams m_seams;
    std::vector<EditBox> m_editBoxes;
    // The event filters, removed before the members they read are destroyed.
    QObject* m_boxWatcher = nullptr;
    QObject* m_menuKeys = nullptr;
    // Set once the program is ending: no handler may touch the file after it is closed.
    bool m_ending = false;
    // While a refused date box takes the focus back, the box the focus was going to is not left.
    bool m_refocusing = false;
    // The date box that refused its text during the current event; a command started by the same
    // gesture stops without a second message.
    QPointer<QWidget> m_refusedBox;
    // The edit box the user is in: entered and not yet left, whatever popups or other windows took
    // the focus for a while.
    QPointer<QWidget> m_boxInUse;
};
