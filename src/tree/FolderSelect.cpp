#include "tree/FolderSelect.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ListRefresh.h"
#include "platform/MessageBox.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"
#include "tree/TreeLoad.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <exception>

void TreeViewDirs_NodeClick(frmLystrand &f, QTreeWidgetItem *node)
{
    try {
        if (!node)
            return;
        QString path = DirTree::FullPath(node);
        f.st.strCurDir = path.endsWith(u'/') ? path : path + u'/';
        SelectTreeNode(f, f.st.strCurDir);
        DeactSubDirs(f);
        FillFileGrid(f, f.st.strCurDir);
        if (f.Closed())
            return;
        if (!IsDriveRoot(path, *f.TreeViewDirs))
            return;
        // The node may have gone while the list was made.
        node = f.TreeViewDirs->Node(path);
        if (!node)
            return;
        if (node->isExpanded()) {
            f.TreeViewDirs->SetExpanded(node, false);
        } else {
            f.TreeViewDirs->setEnabled(false);
            GetChildren(f, path, 1, true);
            if (f.Closed())
                return;
            f.TreeViewDirs->setEnabled(true);
            if ((node = f.TreeViewDirs->Node(path)))
                f.TreeViewDirs->SetExpanded(node, true);
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.TreeViewDirs_NodeClick : ") +
                         QString::fromUtf8(e.what()));
        f.TreeViewDirs->setEnabled(true);
    }
}

void ShowFolder(frmLystrand &f, const QString &path)
{
    try {
        DirTree &tree = *f.TreeViewDirs;
        const QString key = path.endsWith(u'/') ? path : path + u'/';
        // The drive whose root starts the path with the most characters.
        QString at;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QString k = DirTree::Key(tree.topLevelItem(i));
            if (key.startsWith(k) && k.size() > at.size())
                at = k;
        }
        QTreeWidgetItem *node = at.isEmpty() ? nullptr : tree.Node(at);
        while (node && at != key) {
            const QString next = key.left(key.indexOf(u'/', at.size()) + 1);
            // Expanding loads the node's children; an expanded node whose
            // children were loaded earlier is loaded afresh once.
            if (!node->isExpanded()) {
                tree.SetExpanded(node, true);
            } else if (!tree.Contains(next)) {
                tree.SetExpanded(node, false);
                if (QTreeWidgetItem *again = tree.Node(at))
                    tree.SetExpanded(again, true);
            }
            if (f.Closed() || !f.st.bGoOn)
                return; // closed or stopped with Esc while loading
            at = next;
            node = tree.Node(at);
        }
        if (node) {
            tree.scrollToItem(node);
            TreeViewDirs_NodeClick(f, node);
            return;
        }
        f.st.strCurDir = key;
        DeactSubDirs(f);
        FillFileGrid(f, f.st.strCurDir);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.ShowFolder : ") + QString::fromUtf8(e.what()));
    }
}

void TreeViewDirs_KeyboardChoice(frmLystrand &f, const QString &key)
{
    try {
        QTreeWidgetItem *node = f.TreeViewDirs->Node(key);
        if (!node || f.st.bBusy || key == f.st.strCurDir)
            return;
        const bool treeHadFocus = f.TreeViewDirs->hasFocus();
        f.st.strCurDir = key;
        SelectTreeNode(f, f.st.strCurDir);
        DeactSubDirs(f);
        FillFileGrid(f, f.st.strCurDir);
        if (!f.Closed() && treeHadFocus)
            f.TreeViewDirs->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.TreeViewDirs_NodeClick : ") +
                         QString::fromUtf8(e.what()));
    }
}

void DeactSubDirs(frmLystrand &f)
{
    try {
        // Set by the program: the box's own click handling does not run, so
        // the folder is listed once, by the caller.
        const QSignalBlocker block(f.chkSubDirs);
        f.chkSubDirs->setChecked(false);
        f.st.bSubDirs = false;
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.DeactSubDirs : ") +
                         QString::fromUtf8(e.what()));
    }
}

void TreeViewDirs_BeforeLabelEdit(frmLystrand &, bool &cancel)
{
    cancel = true;
}
