#include "output/ToolbarCommands.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QAction>

#include <exception>

namespace {

void runCommand(frmLystrand &f, const QString &key)
{
    const bool rows = DBArrHasRows(f.st.DBArr);
    Q_UNUSED(rows);
    if (key == u"Options" || key == u"Help") {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("Will follow soon :-)"), platform::MsgIcon::Information,
                         key);
    }
}

void dispatch(frmLystrand &f, QAction *action, const char *handler)
{
    try {
        platform::SetPointer(platform::Pointer::Busy);
        if (action)
            runCommand(f, action->data().toString());
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("frmLystrand.") + QString::fromLatin1(handler) +
                         QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void Toolbar1_ButtonClick(frmLystrand &f, QAction *button)
{
    dispatch(f, button, "Toolbar1_ButtonClick");
}

void Toolbar1_ButtonMenuClick(frmLystrand &f, QAction *entry)
{
    dispatch(f, entry, "Toolbar1_ButtonMenuClick");
}
