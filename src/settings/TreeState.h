#pragma once

#include <QString>

class DirTree;
class StatusOutput;
struct ListControls;
struct ProgramState;

// On exit: replaces the saved options, splitter position, last folder and
// tree nodes (the last two only while the tree is to be saved). The whole
// save is one transaction of the store: a crash leaves the old or the new
// state. While another program holds the store, the status says so.
void StoreTVinReg(ProgramState &st, StatusOutput &out, const DirTree &tree);

// At start: rebuilds the saved tree, then lists and marks the last folder.
void LoadTVfromReg(ListControls &list);

bool FolderExists(const QString &path);
bool NodeExists(const DirTree &tree, const QString &key);
