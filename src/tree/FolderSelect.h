#pragma once

class frmLystrand;
class QTreeWidgetItem;

// A click on a node lists its folder; a drive's node also opens (first click,
// loading its folders) or closes.
void TreeViewDirs_NodeClick(frmLystrand &f, QTreeWidgetItem *node);

// Switches the recursive listing off.
void DeactSubDirs(frmLystrand &f);

// No node text is ever editable.
void TreeViewDirs_BeforeLabelEdit(frmLystrand &f, bool &cancel);
