#pragma once

#include <QString>

class frmLystrand;

// Lists the folder (the one way the list is built): scan, sort by the sort
// state, show, summary line. Dropped while a refresh runs.
void FillFileGrid(frmLystrand &f, const QString &folder);

// Locks (true) or unlocks the controls that could start other work.
void SetBusy(frmLystrand &f, bool busy);

// Fits every column of the grid to its content.
void GridAutoSize(frmLystrand &f);

// The list option boxes, as clicked by the user.
void chkShowDirs_Click(frmLystrand &f);
void chkShowFiles_Click(frmLystrand &f);
void chkSubDirs_Click(frmLystrand &f);
