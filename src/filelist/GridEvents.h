#pragma once

#include <QtGlobal>

class frmLystrand;

// Connects the grid's header click, double click, mouse move and the
// fit-columns notice to the program's handlers.
void ConnectGridEvents(frmLystrand &f);

// A double click on a store row: opens the file with its program; folder rows
// do nothing.
void FileGrid_DblClick(frmLystrand &f, qint64 storeRow);
