#pragma once

class FileGrid;
class StatusOutput;
struct ListControls;
struct ProgramState;

// Sorts all rows of the store (DBArr) by one column on a thread of its own,
// while the window keeps serving events and the status says that it sorts;
// the caller has locked what could change the store. False when the window
// is being closed meanwhile (bQuit): the store then keeps its order.
bool SortRowsServingEvents(ProgramState &st, StatusOutput &out, int col, int order, int type);

// Writes the three column captions (strColNames) into the grid's header,
// "< " or "> " before the sort column's.
void GridShowSort(const ProgramState &st, FileGrid &grid, int sortCol, int sortOrder);

// A click on a column header (0..2): sorts by that column, a second click on
// the same column reverses the order. The list's controls are locked
// meanwhile.
void FileGrid_HeadClick(ListControls &list, int column);
