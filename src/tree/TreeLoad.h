#pragma once

// Loading the folder tree one level ahead of what is shown, and dropping
// loaded levels again.

#include <QString>
#include <QStringList>

class DirTree;
class QTreeWidgetItem;
struct ListControls;
struct ProgramState;

// Adds the subfolders of `path` as children of its node, down to `depth`
// levels (0 or 1: one level). With reload the node's old children go first.
// Afterwards the status says how the load ended and the listed folder's node
// is marked again.
void GetChildren(ListControls &list, const QString &path, int depth, bool reload);

// Removes every child node (with its subtree) of the node whose key is the
// path; appends "/" to the caller's path when missing. Stops when bGoOn turns
// False during one of its yields.
void LooseChildren(const ProgramState &st, DirTree &tree, QString &path);

// True when the folder has at least one subfolder (False when unreadable).
bool HasSubFolders(const QString &folder);

// The names of a folder's subfolders (symbolic links to folders included),
// in the file system's order and in the exact form of platform/FileNames.h;
// empty when it cannot be read.
QStringList SubFolderNames(const QString &folder);

// The status text after a tree load.
QString TreeLoadStatus(bool goOn, const QString &curDir, const QString &remembered);

// A node opened or closed (by the user or the program) is loaded afresh:
// two levels when opened, one when closed. The tree is locked meanwhile.
void TreeViewDirs_Expand(ListControls &list, QTreeWidgetItem *node);
void TreeViewDirs_Collapse(ListControls &list, QTreeWidgetItem *node);
