#include "tree/FolderSelect.h"

#include "app/ProgramState.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "platform/MessageBox.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"
#include "tree/TreeLoad.h"
#include "tree/TreeMark.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <exception>

namespace {
// Makes `dir` (ending in "/") the listed folder and lists it, the recursive
// option off. With `markNode` its node is marked first; a folder without a
// node is listed without touching the mark or the focus.
void listChosenFolder(ListControls &list, const QString &dir, bool markNode)
{
    list.st.strCurDir = dir;
    if (markNode)
        SelectTreeNode(list, list.st.strCurDir);
    DeactSubDirs(list.st, list.subDirs);
    FillFileGrid(list, list.st.strCurDir);
}
} // namespace

void TreeViewDirs_NodeClick(ListControls &list, QTreeWidgetItem *node)
{
    try {
        if (!node)
            return;
        QString path = DirTree::FullPath(node);
        listChosenFolder(list, path.endsWith(u'/') ? path : path + u'/', true);
        if (list.closed())
            return;
        if (!IsDriveRoot(path, list.tree))
            return;
        // The node may have gone while the list was made.
        node = list.tree.Node(path);
        if (!node)
            return;
        if (node->isExpanded()) {
            list.tree.SetExpanded(node, false);
        } else {
            list.tree.setEnabled(false);
            GetChildren(list, path, 1, true);
            if (list.closed())
                return;
            list.tree.setEnabled(true);
            if ((node = list.tree.Node(path)))
                list.tree.SetExpanded(node, true);
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.TreeViewDirs_NodeClick : ") +
                         QString::fromUtf8(e.what()));
        list.tree.setEnabled(true);
    }
}

void ShowFolder(ListControls &list, const QString &path)
{
    try {
        DirTree &tree = list.tree;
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
            if (list.closed() || !list.st.bGoOn)
                return; // closed or stopped with Esc while loading
            at = next;
            node = tree.Node(at);
        }
        if (node) {
            tree.scrollToItem(node);
            TreeViewDirs_NodeClick(list, node);
            return;
        }
        listChosenFolder(list, key, false);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.ShowFolder : ") + QString::fromUtf8(e.what()));
    }
}

void TreeViewDirs_KeyboardChoice(ListControls &list, const QString &key)
{
    try {
        QTreeWidgetItem *node = list.tree.Node(key);
        if (!node || list.st.bBusy || key == list.st.strCurDir)
            return;
        const bool treeHadFocus = list.tree.hasFocus();
        listChosenFolder(list, key, true);
        if (!list.closed() && treeHadFocus)
            list.tree.setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.TreeViewDirs_NodeClick : ") +
                         QString::fromUtf8(e.what()));
    }
}

void DeactSubDirs(ProgramState &st, QCheckBox &chkSubDirs)
{
    try {
        // Set by the program: the box's own click handling does not run, so
        // the folder is listed once, by the caller.
        const QSignalBlocker block(&chkSubDirs);
        chkSubDirs.setChecked(false);
        st.bSubDirs = false;
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.DeactSubDirs : ") +
                         QString::fromUtf8(e.what()));
    }
}

void TreeViewDirs_BeforeLabelEdit(bool &cancel)
{
    cancel = true;
}
