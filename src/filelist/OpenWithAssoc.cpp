#include "filelist/OpenWithAssoc.h"

#include "platform/Associations.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

void OpenWithAssoc(QWidget *owner, const QString &fullPath)
{
    // The started program runs on its own; the owner is not needed to start it.
    Q_UNUSED(owner);
    const QString fileName = fullPath.mid(fullPath.lastIndexOf(u'/') + 1);
    if (fullPath.isEmpty() || !platform::IsFilePath(fullPath) || fileName.startsWith(u'.')) {
        platform::MsgBox(QStringLiteral("File can not be accessed!"), platform::MsgIcon::Critical);
        return;
    }
    const platform::AppLookup app = platform::DefaultAppForFile(fullPath);
    if (!app.found()) {
        platform::MsgBox(QStringLiteral("No association found!"));
        return;
    }
    // Stays busy until the mouse moves over the grid again, as the program is starting.
    platform::SetPointer(platform::Pointer::Busy);
    if (!platform::LaunchWithFile(app, fullPath).ok)
        platform::MsgBox(QStringLiteral("Can not open ") + platform::DisplayFileName(fullPath));
}
