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
