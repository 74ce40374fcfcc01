#pragma once

#include <QString>

class QCheckBox;
class QTreeWidgetItem;
struct ListControls;
struct ProgramState;

// A click on a node lists its folder; a drive's node also opens (first click,
// loading its folders) or closes.
void TreeViewDirs_NodeClick(ListControls &list, QTreeWidgetItem *node);

// Lists a folder named at start-up (absolute, no "." or ".."): opens the
// tree down to its node, loading each level, and then does what a click on
// the node does. A folder with no node (missing, or below a folder that
// cannot be read) is listed as a click would list it, which says so in the
// summary line.
void ShowFolder(ListControls &list, const QString &path);

// A node chosen with the arrow keys (and left there for a moment) is listed
// as a click lists it; the keyboard focus stays in the tree, and drives open
// and close by the keys of the tree, not by the choice.
void TreeViewDirs_KeyboardChoice(ListControls &list, const QString &key);

// Switches the recursive listing off: the option and its box.
void DeactSubDirs(ProgramState &st, QCheckBox &chkSubDirs);

// No node text is ever editable.
void TreeViewDirs_BeforeLabelEdit(bool &cancel);
