// The six boxes that write their field when the user leaves them.
#include "frmmain.h"

#include "calendar.h"
#include "family.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <utility>

namespace
{

// Hands the focus events of the widgets it watches to a handler, and lets them through.
class FocusWatcher : public QObject
{
public:
    using Handler = std::function<void(QWidget*, const QFocusEvent&)>;
    FocusWatcher(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_handler(static_cast<QWidget*>(watched), *static_cast<QFocusEvent*>(event));
        return false;
    }

private:
    Handler m_handler;
};

} // namespace

void frmMain::watchEditBoxes()
{
    m_editBoxes = {
        {tBornPlace, BornPlaceField.name, BoxKind::Place}, {tDeadPlace, DeadPlaceField.name, BoxKind::Place},
        {tNote, RemarkField.name, BoxKind::NullWhenEmpty}, {cboSex, SexField.name, BoxKind::NullWhenEmpty},
        {tBornDate, BirthDayField.name, BoxKind::Date},    {tDeadDate, DeathDayField.name, BoxKind::Date},
    };
    m_boxWatcher = new FocusWatcher(this, [this](QWidget* widget, const QFocusEvent& event) {
        boxFocusChanged(widget, event);
    });
    for (const EditBox& box : m_editBoxes)
        box.widget->installEventFilter(m_boxWatcher);
}

// Focus that goes to another window, a message box, a menu or a popup has not left the box: the
// handler's own message box must not set it off again.
void frmMain::boxFocusChanged(QWidget* widget, const QFocusEvent& event)
{
    const EditBox* box = m_ending ? nullptr : editBox(widget);
    if (!box) return;
    if (event.gotFocus()) {
        m_boxInUse = box->widget;
        return;
    }
    const Qt::FocusReason reason = event.reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::MenuBarFocusReason || m_refocusing)
        return;
    m_boxInUse = nullptr;
    runGuarded([box, this] { leaveBox(*box); });
}

const frmMain::EditBox* frmMain::editBox(const QWidget* widget) const
{
    for (const EditBox& box : m_editBoxes) {
        if (box.widget == widget) return &box;
    }
    return nullptr;
}

QString frmMain::boxText(const EditBox& box) const
{
    if (box.widget == tNote) return tNote->toPlainText();
    if (box.widget == cboSex) return cboSex->currentText();
    return static_cast<QLineEdit*>(box.widget)->text();
}

std::optional<FieldValue> frmMain::valueToStore(const EditBox& box) const
{
    // Only a box without any character is empty; blanks are kept, and fail the date test.
    const QString text = boxText(box);
    if (box.kind == BoxKind::Place) return FieldValue(text);
    if (text.isEmpty()) return FieldValue();
    if (box.kind == BoxKind::NullWhenEmpty) return FieldValue(text);
    const std::optional<QDate> date = ParseDate(text);
    if (!date) return std::nullopt;
    return FieldValue(IsoDate(*date));
}

bool frmMain::leaveBox(const EditBox& box)
{
    if (m_ending || !IsDBOpen() || !IndividualSet->HasCurrentRecord()) return true;
    const std::optional<FieldValue> value = valueToStore(box);
    if (!value) {
        refuseDate(box);
        return false;
    }
    const QString field = QString::fromLatin1(box.field);
    // Writing what the field already holds changes nothing; skipping it lets a read-only family be
    // browsed, and lets the user leave after a refused write.
    if (IndividualSet->Value(field) != *value) {
        IndividualSet->Edit();
        IndividualSet->SetValue(field, *value);
        IndividualSet->Update();
    }
    // An empty birth date leaves the age empty, which is what ShowAge shows for it.
    if (box.kind == BoxKind::Date) ShowAge();
    return true;
}

void frmMain::refuseDate(const EditBox& box)
{
    m_seams.messages.information(QStringLiteral("The date format is mm/dd/yyyy."),
                                 QStringLiteral("Date Input"));
    // The box the focus was going to was never really entered, so taking the focus back from it must
    // not count as leaving it and write its field.
    m_refocusing = true;
    box.widget->setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    m_boxInUse = box.widget;
    // A command started by the same click or key stops without telling the user a second time.
    m_refusedBox = box.widget;
    QTimer::singleShot(0, this, [this] { m_refusedBox = nullptr; });
}

bool frmMain::SaveFocusedBox()
{
    if (!m_boxInUse) return true;
    if (m_refusedBox == m_boxInUse) return false;
    return leaveBox(*editBox(m_boxInUse));
}
