#pragma once

#include <QtGlobal>

class QWidget;
struct ListControls;
struct ProgramState;

// Connects the grid's header click, double click, mouse move and the
// fit-columns notice to the program's handlers.
void ConnectGridEvents(ListControls &list);

// A double click on a store row: opens the file with its program; folder rows
// do nothing.
void FileGrid_DblClick(const ProgramState &st, QWidget *owner, qint64 storeRow);
