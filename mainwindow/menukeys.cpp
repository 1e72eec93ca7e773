// The menus own their Ctrl keys even while a text box has the focus: a text box takes Ctrl+C and
// Ctrl+A (copy, select all), Ctrl+K (delete to the end) and others for itself before any menu sees them.
#include "frmmain.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

class MenuKeys : public QObject
{
public:
    explicit MenuKeys(frmMain* main) : QObject(main), m_main(main) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        if (!isMenuKey(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) return false;
        // Refusing the override hands the key to the menu item; when the item is disabled, the key
        // press that follows is dropped, so the key does nothing at all.
        event->ignore();
        return true;
    }

private:
    bool isMenuKey(const QKeySequence& key) const
    {
        for (const QMenu* menu : {m_main->mnuFile, m_main->mnuRecord, m_main->mnuFamily, m_main->mnuHelp}) {
            for (const QAction* item : menu->actions()) {
                if (!item->shortcut().isEmpty() && item->shortcut() == key) return true;
            }
        }
        return false;
    }

    frmMain* m_main;
};

void frmMain::watchMenuKeys()
{
    m_menuKeys = new MenuKeys(this);
    for (QWidget* box : std::initializer_list<QWidget*>{tName, tBornDate, tBornPlace, tDeadDate, tDeadPlace,
                                                        tNote, cboSex, cboSex->lineEdit()})
        box->installEventFilter(m_menuKeys);
}
