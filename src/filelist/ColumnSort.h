#pragma once

class frmLystrand;

// Writes the three column captions, "< " or "> " before the sort column's.
void GridShowSort(frmLystrand &f, int sortCol, int sortOrder);

// A click on a column header (0..2): sorts by that column, a second click on
// the same column reverses the order.
void FileGrid_HeadClick(frmLystrand &f, int column);
