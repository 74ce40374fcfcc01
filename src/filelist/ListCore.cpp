/*
 * Builds a listing without any window. BeginListing resets the flags, ClearListing empties the
 * store, ScanListing fills it, SortListing orders it, and ListingSummary describes it; MakeListing
 * runs them in that order. The steps share state only through ProgramState.
 */
#include "filelist/ListCore.h"

#include "app/ProgramState.h"
#include "filelist/FolderScan.h"
#include "filelist/ListSummary.h"

void BeginListing(ProgramState &st)
{
    st.bNoTreeSave = false;
    st.bGoOn = true;
    st.dblTotalKB = 0;
}

void ClearListing(ProgramState &st)
{
    st.DBArr.Clear();
    // Bounds 1..0 leave no rows, so UpperBound(1) is 0 and a summary then counts 0 rows.
    st.DBArr.ReDim(1, 0, 1, 0);
}

void ScanListing(ProgramState &st, StatusOutput &out, const QString &folder, const QString &pattern)
{
    if (st.bShowDirs || st.bShowFiles)
        FillArrWFileNames(st, out, folder, pattern, QString());
}

void SortListing(ProgramState &st)
{
    const qint64 lo = st.DBArr.LowerBound(1);
    const qint64 hi = st.DBArr.UpperBound(1);
    // Fewer than two rows need no sort.
    if (lo < hi)
        st.DBArr.Sort(lo, hi, st.iSortCol, st.iSortOrder, st.iSortType);
}

QString ListingSummary(const ProgramState &st, const QString &folder, const QString &pattern)
{
    return ListSummary(folder, pattern, st.bSubDirs, st.DBArr.UpperBound(1), st.dblTotalKB,
                       !st.bGoOn);
}

int SortTypeOfColumn(int gridColumn)
{
    switch (gridColumn) {
    case 0:
        return 9;
    case 1:
        return 4;
    default:
        return 11;
    }
}

void SetSortState(ProgramState &st, int storeColumn, bool descending)
{
    st.iSortCol = storeColumn;
    st.iSortOrder = descending ? 1 : 0;
    // Store columns start at 1 and grid columns at 0, so store column 2 is grid column 1 and gets
    // sort type 4.
    st.iSortType = SortTypeOfColumn(storeColumn - 1);
}

QString MakeListing(ProgramState &st, StatusOutput &out, const QString &folder,
                    const QString &pattern)
{
    BeginListing(st);
    ClearListing(st);
    if (folder.isEmpty())
        return QString();
    ScanListing(st, out, folder, pattern);
    SortListing(st);
    return ListingSummary(st, folder, pattern);
}
