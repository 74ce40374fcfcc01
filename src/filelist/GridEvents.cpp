#include "filelist/GridEvents.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "filelist/OpenWithAssoc.h"
#include "output/SelectionCopy.h"
#include "platform/MousePointer.h"

#include <QHeaderView>

void FileGrid_DblClick(frmLystrand &f, qint64 storeRow)
{
    const FileRowStore &store = f.st.DBArr;
    if (storeRow < 1 || storeRow > store.UpperBound(1))
        return;
    if (store.SizeCell(storeRow) == u"Directory")
        return;
    // The exact path from the stored bytes, never the shown text: two names
    // that look alike on screen must not open each other.
    OpenWithAssoc(&f, f.st.strCurDir + store.RelativePath(storeRow));
}

void ConnectGridEvents(frmLystrand &f)
{
    ::FileGrid *grid = f.FileGrid;
    QObject::connect(grid, &FileGrid::HeadClick, &f,
                     [&f](int column) { FileGrid_HeadClick(f, column); });
    QObject::connect(grid, &FileGrid::GridDoubleClick, &f,
                     [&f](qint64 row) { FileGrid_DblClick(f, row); });
    QObject::connect(grid, &FileGrid::CopyRows, &f,
                     [&f] { CopyRowsToClipboard(f.st, f.FileGrid->SelectedRows()); });
    QObject::connect(grid, &FileGrid::GridMouseMove, &f,
                     [] { platform::SetPointer(platform::Pointer::Default); });
    // A double click on a column border fits the columns.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, &f,
                     [&f](int) { GridAutoSize(f); });
}
