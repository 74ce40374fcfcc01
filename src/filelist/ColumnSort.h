#pragma once

class frmLystrand;
class StatusOutput;
struct ProgramState;

// Sorts all rows of the store (DBArr) by one column on a thread of its own,
// while the window keeps serving events and the status says that it sorts;
// the caller has locked what could change the store. False when the window
// is being closed meanwhile (bQuit): the store then keeps its order.
bool SortRowsServingEvents(ProgramState &st, StatusOutput &out, int col, int order, int type);

// Writes the three column captions, "< " or "> " before the sort column's.
void GridShowSort(frmLystrand &f, int sortCol, int sortOrder);

// A click on a column header (0..2): sorts by that column, a second click on
// the same column reverses the order.
void FileGrid_HeadClick(frmLystrand &f, int column);
