#include "tree/DriveNodes.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "tree/DirTree.h"

#include <QLineEdit>

#include <exception>

QString DriveImageKey(int typeCode)
{
    switch (typeCode) {
    case 1:
        return QStringLiteral("Removable");
    case 2:
        return QStringLiteral("Fixed");
    case 3:
        return QStringLiteral("Network");
    case 4:
        return QStringLiteral("CD-ROM");
    case 5:
        return QStringLiteral("RAM-Disk");
    default:
        return QStringLiteral("Unknown");
    }
}

QString DriveKey(const QString &rootPath)
{
    return rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
}

void GetSysDrives(frmLystrand &f)
{
    GetSysDrives(f, platform::GetDrives());
}

void GetSysDrives(frmLystrand &f, const QList<platform::DriveInfo> &drives)
{
    QString current;
    try {
        platform::SetPointer(platform::Pointer::Busy);
        for (const platform::DriveInfo &d : drives) {
            current = d.rootPath;
            const QString key = DriveKey(d.rootPath);
            QTreeWidgetItem *node = f.TreeViewDirs->Add(QString(), DirTree::tvwFirst, key,
                                                        d.rootPath, DriveImageKey(d.typeCode));
            f.TreeViewDirs->SetSorted(f.TreeViewDirs->Node(key), true);
            Q_UNUSED(node);
            if (!f.st.bGoOn)
                return;
            platform::DoEvents();
        }
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("modStd.GetSysDrives : ") + QString::fromUtf8(e.what()) +
                         QStringLiteral(" : ") + current);
    }
}

bool IsDriveRoot(QString &path, const DirTree &tree)
{
    // An empty path becomes "/", which is the root drive's key here; it still
    // names no drive.
    const bool wasEmpty = path.isEmpty();
    if (!path.endsWith(u'/'))
        path += u'/';
    if (wasEmpty)
        return false;
    const QTreeWidgetItem *node = tree.Node(path);
    return node && !node->parent();
}

void SelectTreeNode(frmLystrand &f, const QString &path)
{
    if (path.isEmpty()) {
        f.st.strStatus = QStringLiteral("Click on folder to show content");
        f.SetStatusBarText(f.st.strStatus);
        return;
    }
    if (QTreeWidgetItem *node = f.TreeViewDirs->Node(path)) {
        f.TreeViewDirs->SetDropHighlight(node);
    } else {
        f.TreeViewDirs->SetDropHighlight(nullptr);
        // While a refresh has disabled the pattern box the focus cannot move
        // there; it then stays where it is.
        if (f.txtPattern->isEnabled())
            f.txtPattern->setFocus();
    }
}
