#pragma once

// The controls around the list, and what a list refresh needs besides them.
// The main window fills one for the run and its events hand it to the
// handlers of the list and the tree; a test or another front end can fill
// one with widgets of its own, without the main window.

#include <QList>

#include <functional>

class DirTree;
class FileGrid;
class QCheckBox;
class QLineEdit;
class QWidget;
class StatusOutput;
struct ProgramState;

struct ListControls
{
    ProgramState &st;
    StatusOutput &status;
    // The listed folder's node is marked here.
    DirTree &tree;
    // Shows the store's rows; gets the focus once a list is made.
    FileGrid &grid;
    // Its text filters the names; it takes the focus when the listed folder
    // has no node.
    QLineEdit &pattern;
    // "search in subdirs": switched off when another folder is chosen.
    QCheckBox &subDirs;
    // Disabled, in this order, while a refresh or an output runs, so that no
    // click starts other work meanwhile.
    QList<QWidget *> lockedWhileBusy;
    // True once the window has been closed: the work that unwinds then
    // touches no control.
    std::function<bool()> closed = [] { return false; };
};

// Locks (true) or unlocks the controls that could start other work.
void SetBusy(ListControls &list, bool busy);
