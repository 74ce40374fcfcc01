#pragma once

#include <QString>

class FileGrid;
class QCheckBox;
struct ListControls;

// Lists the folder (the one way the list is built): scan, sort by the sort
// state, show, summary line. Dropped while a refresh runs.
void FillFileGrid(ListControls &list, const QString &folder);

// Fits every column of the grid to its content.
void GridAutoSize(FileGrid &grid);

// The list option boxes, as clicked by the user: the box's state becomes the
// option and the listed folder is listed again.
void chkShowDirs_Click(ListControls &list, const QCheckBox &chkShowDirs);
void chkShowFiles_Click(ListControls &list, const QCheckBox &chkShowFiles);
void chkSubDirs_Click(ListControls &list);
