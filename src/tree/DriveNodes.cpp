#include "tree/DriveNodes.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ListControls.h"
#include "platform/EventYield.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "tree/DirTree.h"
#include "tree/TreeLoad.h"
#include "tree/TreeMark.h"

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

namespace {
// A drive's top-level node, added at the end of the top level; its text is
// the root path as a person reads it.
void addDriveNode(DirTree &tree, const platform::DriveInfo &d)
{
    tree.SetSorted(tree.Add(QString(), DirTree::tvwFirst, DriveKey(d.rootPath),
                            platform::DisplayFileName(d.rootPath), DriveImageKey(d.typeCode)),
                   true);
}
} // namespace

void GetSysDrives(ListControls &list)
{
    // The monitor starts before the first reading, so that nothing mounted
    // in between is missed.
    auto *watch = new DriveWatch(list, &platform::GetDrives, true);
    GetSysDrives(list.st, list.tree, watch->Known());
}

void GetSysDrives(const ProgramState &st, DirTree &tree, const QList<platform::DriveInfo> &drives)
{
    QString current;
    try {
        platform::SetPointer(platform::Pointer::Busy);
        for (const platform::DriveInfo &d : drives) {
            // Closed during the last yield: the window is going away.
            if (st.bQuit)
                return;
            current = d.rootPath;
            addDriveNode(tree, d);
            if (!st.bGoOn)
                return;
            platform::DoEvents();
        }
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("modStd.GetSysDrives : ") + QString::fromUtf8(e.what()) +
                         QStringLiteral(" : ") + platform::DisplayFileName(current));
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

DriveChanges CompareDrives(const QList<platform::DriveInfo> &before,
                           const QList<platform::DriveInfo> &after)
{
    DriveChanges changes;
    auto find = [](const QList<platform::DriveInfo> &list, const QString &root) {
        for (const platform::DriveInfo &d : list)
            if (d.rootPath == root)
                return &d;
        return static_cast<const platform::DriveInfo *>(nullptr);
    };
    for (const platform::DriveInfo &d : before) {
        const platform::DriveInfo *now = find(after, d.rootPath);
        if (!now || *now != d)
            changes.removed.append(d);
    }
    for (const platform::DriveInfo &d : after) {
        const platform::DriveInfo *was = find(before, d.rootPath);
        if (!was || *was != d)
            changes.added.append(d);
    }
    return changes;
}

bool DriveWatch::restoreMountPoint(DirTree &tree, const QString &key)
{
    // A drive that went leaves its mount point behind as an ordinary folder
    // of the drive it lies on: it shows there again if that folder's node is
    // in the tree, as a load would show it, without reloading its siblings.
    if (key.size() < 2 || tree.Node(key) || !platform::IsFolderPath(key))
        return false;
    const qsizetype cut = key.lastIndexOf(u'/', key.size() - 2);
    if (cut < 0)
        return false;
    const QString parentKey = key.left(cut + 1);
    QTreeWidgetItem *parent = tree.Node(parentKey);
    if (!parent)
        return false;
    const QString name = key.mid(cut + 1).chopped(1);
    tree.SetSorted(tree.Add(parentKey, DirTree::tvwChild, key, platform::DisplayFileName(name),
                            QStringLiteral("CF")),
                   true);
    // A visible folder has its own subfolders loaded, one level ahead.
    if (parent->isExpanded() && HasSubFolders(key))
        GetChildren(list_, key, 1, false);
    return true;
}

DriveWatch::DriveWatch(ListControls &list, Reader read, bool followSystem)
    : QObject(&list.tree), list_(list), read_(std::move(read))
{
    retry_.setSingleShot(true);
    retry_.setInterval(200);
    connect(&retry_, &QTimer::timeout, this, &DriveWatch::applyWhenFree);
    if (followSystem) {
        auto *monitor = new platform::MountMonitor(this);
        connect(monitor, &platform::MountMonitor::MountsChanged, this, &DriveWatch::MountsChanged);
    }
    known_ = read_();
    latest_ = known_;
}

void DriveWatch::MountsChanged()
{
    latest_ = read_();
    applyWhenFree();
}

bool DriveWatch::treeIsFree() const
{
    return !platform::InsideYield() && !list_.st.bBusy && list_.tree.isEnabled();
}

void DriveWatch::applyWhenFree()
{
    if (list_.closed())
        return;
    if (!treeIsFree()) {
        retry_.start();
        return;
    }
    apply();
}

void DriveWatch::apply()
{
    const DriveChanges changes = CompareDrives(known_, latest_);
    known_ = latest_;
    if (changes.isEmpty())
        return;
    DirTree &tree = list_.tree;
    const QString &curDir = list_.st.strCurDir;
    bool listedMoved = false;
    QString current;
    try {
        for (const platform::DriveInfo &d : changes.removed) {
            current = d.rootPath;
            const QString key = DriveKey(d.rootPath);
            const QTreeWidgetItem *node = tree.Node(key);
            if (!node || node->parent())
                continue;
            tree.Remove(key);
            listedMoved = listedMoved || curDir.startsWith(key);
        }
        for (const platform::DriveInfo &d : changes.added) {
            current = d.rootPath;
            const QString key = DriveKey(d.rootPath);
            if (const QTreeWidgetItem *node = tree.Node(key)) {
                if (!node->parent())
                    continue;
                // The mount point was loaded as a folder of another drive; from
                // now on it shows only as its own drive.
                tree.Remove(key);
            }
            addDriveNode(tree, d);
            listedMoved = listedMoved || curDir.startsWith(key);
        }
        for (const platform::DriveInfo &d : changes.removed) {
            current = d.rootPath;
            if (restoreMountPoint(tree, DriveKey(d.rootPath)))
                listedMoved = listedMoved || curDir.startsWith(DriveKey(d.rootPath));
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.MountsChanged : ") + QString::fromUtf8(e.what()) +
                         QStringLiteral(" : ") + platform::DisplayFileName(current));
    }
    if (listedMoved)
        SelectTreeNode(list_, curDir);
}
