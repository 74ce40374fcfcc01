#include "filelist/GridEvents.h"

#include "app/ProgramState.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "filelist/OpenWithAssoc.h"
#include "output/SelectionCopy.h"
#include "platform/MousePointer.h"

#include <QHeaderView>

void FileGrid_DblClick(const ProgramState &st, QWidget *owner, qint64 storeRow)
{
    const FileRowStore &store = st.DBArr;
    if (storeRow < 1 || storeRow > store.UpperBound(1))
        return;
    if (store.SizeCell(storeRow) == u"Directory")
        return;
    // The exact path from the stored bytes, never the shown text: two names
    // that look alike on screen must not open each other.
    OpenWithAssoc(owner, st.strCurDir + store.RelativePath(storeRow));
}

void ConnectGridEvents(ListControls &list)
{
    ::FileGrid *grid = &list.grid;
    // The connections end with the window that holds the grid.
    QObject *window = grid->window();
    QObject::connect(grid, &FileGrid::HeadClick, window,
                     [&list](int column) { FileGrid_HeadClick(list, column); });
    QObject::connect(grid, &FileGrid::GridDoubleClick, window,
                     [&list](qint64 row) { FileGrid_DblClick(list.st, list.grid.window(), row); });
    QObject::connect(grid, &FileGrid::CopyRows, window,
                     [&list] { CopyRowsToClipboard(list.st, list.grid.SelectedRows()); });
    QObject::connect(grid, &FileGrid::GridMouseMove, window,
                     [] { platform::SetPointer(platform::Pointer::Default); });
    // A double click on a column border fits the columns.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, window,
                     [&list](int) { GridAutoSize(list.grid); });
}
