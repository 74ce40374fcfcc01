#include "tree/TreeMark.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ListControls.h"
#include "tree/DirTree.h"

#include <QLineEdit>

void SelectTreeNode(ListControls &list, const QString &path)
{
    if (path.isEmpty()) {
        list.st.strStatus = QStringLiteral("Click on folder to show content");
        list.status.SetStatusBarText(list.st.strStatus);
        return;
    }
    if (QTreeWidgetItem *node = list.tree.Node(path)) {
        list.tree.SetDropHighlight(node);
    } else {
        list.tree.SetDropHighlight(nullptr);
        // While a refresh has disabled the pattern box the focus cannot move
        // there; it then stays where it is.
        if (list.pattern.isEnabled())
            list.pattern.setFocus();
    }
}
