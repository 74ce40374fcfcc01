#pragma once

#include <QString>

class frmLystrand;
class QTreeWidgetItem;

// A click on a node lists its folder; a drive's node also opens (first click,
// loading its folders) or closes.
void TreeViewDirs_NodeClick(frmLystrand &f, QTreeWidgetItem *node);

// Lists a folder named at start-up (absolute, no "." or ".."): opens the
// tree down to its node, loading each level, and then does what a click on
// the node does. A folder with no node (missing, or below a folder that
// cannot be read) is listed as a click would list it, which says so in the
// summary line.
void ShowFolder(frmLystrand &f, const QString &path);

// Switches the recursive listing off.
void DeactSubDirs(frmLystrand &f);

// No node text is ever editable.
void TreeViewDirs_BeforeLabelEdit(frmLystrand &f, bool &cancel);
