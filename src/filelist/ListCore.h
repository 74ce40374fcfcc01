#pragma once

// The list without a window: the steps of a list refresh that touch no
// control (start flags, empty store, scan, sort, summary). The window's
// refresh and the command-line lister both make their lists through these,
// so the two give the same rows in the same order.

#include <QString>

struct ProgramState;
class StatusOutput;

// A listing starts: the tree is to be saved again, work may go on, the total
// is 0. A close request stays set: it is final.
void BeginListing(ProgramState &st);

// Empties the row store (rows 1..0, columns 1..0).
void ClearListing(ProgramState &st);

// Scans the folder into the store with the list options of `st`; no scan
// when neither folders nor files are shown.
void ScanListing(ProgramState &st, StatusOutput &out, const QString &folder,
                 const QString &pattern);

// Sorts the rows by the sort state (iSortCol, iSortOrder, iSortType).
void SortListing(ProgramState &st);

// The summary line of the list now in the store.
QString ListingSummary(const ProgramState &st, const QString &folder, const QString &pattern);

// The comparison type of a grid column: 9 names, 4 dates, 11 sizes.
int SortTypeOfColumn(int gridColumn);

// Sets the sort state as a header click on store column 1..3 would leave it.
void SetSortState(ProgramState &st, int storeColumn, bool descending);

// All of it for a front end without a grid: begin, clear, scan, sort. Returns
// the summary line; the rows are in st.DBArr. bGoOn false afterwards means the
// scan was stopped (the summary then says so).
QString MakeListing(ProgramState &st, StatusOutput &out, const QString &folder,
                    const QString &pattern);
