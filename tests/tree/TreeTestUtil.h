#pragma once

// Shared by the tree and tree-state tests: a fresh window per case, real
// folders standing in for drives, and a yield hook that is always removed.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "platform/Drives.h"
#include "platform/EventYield.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTreeWidgetItem>

#include <functional>

namespace treetest {

// Members in this order: the window refers to the state.
struct Form
{
    ProgramState st;
    frmLystrand f{st};
};

inline QString mk(const QString &root, const QString &rel)
{
    const QString p = root + u'/' + rel;
    QDir().mkpath(p);
    return p;
}

inline void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

inline void addDrives(frmLystrand &f, const QStringList &roots)
{
    QList<platform::DriveInfo> drives;
    for (const QString &r : roots)
        drives.append(platform::DriveInfo{r, 2, QStringLiteral("ext4"), QString()});
    GetSysDrives(f.st, *f.TreeViewDirs, drives);
}

// The node of a folder path (its key is the path with one trailing "/").
inline QTreeWidgetItem *node(const frmLystrand &f, const QString &path)
{
    return f.TreeViewDirs->Node(path.endsWith(u'/') ? path : path + u'/');
}

inline QStringList childTexts(const QTreeWidgetItem *n)
{
    QStringList out;
    for (int i = 0; n && i < n->childCount(); ++i)
        out << n->child(i)->text(0);
    return out;
}

inline void click(frmLystrand &f, QTreeWidgetItem *n)
{
    Q_EMIT f.TreeViewDirs->itemClicked(n, 0);
}

// Every node by key: its parent's key, text, image and expanded state.
struct NodeInfo
{
    QString parent;
    QString text;
    QString image;
    bool expanded = false;
    bool operator==(const NodeInfo &o) const
    {
        return parent == o.parent && text == o.text && image == o.image && expanded == o.expanded;
    }
};

inline QMap<QString, NodeInfo> snapshot(const DirTree &tree)
{
    QMap<QString, NodeInfo> out;
    for (QTreeWidgetItem *n : tree.NodesInOrder())
        out.insert(DirTree::Key(n), NodeInfo{DirTree::Key(n->parent()), n->text(0),
                                             DirTree::ImageKey(n), n->isExpanded()});
    return out;
}

// Installs a yield hook for one scope.
class YieldHook
{
public:
    explicit YieldHook(std::function<void()> fn) { platform::SetYieldHook(std::move(fn)); }
    ~YieldHook() { platform::SetYieldHook({}); }
    YieldHook(const YieldHook &) = delete;
    YieldHook &operator=(const YieldHook &) = delete;
};

} // namespace treetest

inline char *toString(const treetest::NodeInfo &n)
{
    return qstrdup(QStringLiteral("{parent %1, text %2, image %3, %4}")
                       .arg(n.parent, n.text, n.image,
                            n.expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"))
                       .toUtf8()
                       .constData());
}
