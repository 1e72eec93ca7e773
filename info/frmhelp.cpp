#include "frmhelp.h"

#include "fonts.h"
#include "guide.h"
#include "textbox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

namespace
{

// The guide's lines are broken for a font narrower than the program's, so the box would break
// almost every one of them in two. Its paragraphs are shown as the box wraps them, with
// headings and the lines of a list kept on lines of their own.
QString reflowed(const QString& guide)
{
    QStringList shown;
    bool joinable = false;
    for (const QString& line : guide.split(QStringLiteral("\r\n"))) {
        if (joinable && !line.isEmpty() && !line.startsWith(QStringLiteral("- ")))
            shown.last() += QLatin1Char(' ') + line;
        else
            shown.append(line);
        joinable = !line.isEmpty();
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace

frmHelp::frmHelp(QWidget* parent) : InfoDialog(parent, QStringLiteral("User's Guide"), 6615, 4530, 1425, 1470)
{
    setObjectName(QStringLiteral("frmHelp"));
    Label1 = addLabel("Label1", QStringLiteral("GUIDE FOR Quendry'S USERS"), {120, 120, 3855, 375});
    Label1->setFont(programFont(12, true));

    Text1 = control<PlainTextBox>("Text1", {}, {120, 480, 6375, 3495});
    Text1->setReadOnly(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setTabChangesFocus(true);
    Text1->setPlainText(reflowed(UserGuide()));

    cOK = addOkButton({4560, 4080, 1935, 375});
    fitLabels({Label1});
    tabOrder({Text1, cOK});
    Text1->setFocus();
}
