#include "filelist/ColumnSort.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/ListControls.h"
#include "filelist/ListCore.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <exception>
#include <vector>

void GridShowSort(const ProgramState &st, FileGrid &grid, int sortCol, int sortOrder)
{
    try {
        FileGridModel *model = grid.GridModel();
        for (int i = 0; i < 3; ++i) {
            const QString name = st.strColNames.value(i);
            if (i == sortCol - 1)
                model->SetHeaderCaption(
                    i, (sortOrder == 0 ? QStringLiteral("< ") : QStringLiteral("> ")) + name);
            else
                model->SetHeaderCaption(i, name);
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.GridShowSort : ") + QString::fromUtf8(e.what()));
    }
}

bool SortRowsServingEvents(ProgramState &st, StatusOutput &out, int col, int order, int type)
{
    FileRowStore &store = st.DBArr;
    const qint64 lo = store.LowerBound(1);
    const qint64 hi = store.UpperBound(1);
    if (lo >= hi)
        return true;
    st.strStatus = QStringLiteral("Sorting %1 Rows...").arg(hi);
    ShowStatusProgress(st, out);
    // The window goes on drawing the grid from the store meanwhile: the
    // thread only reads it, and the rows move here, in one step, at the end.
    FileRowStore::Reordered sorted;
    const FileRowStore &rows = store;
    const bool done = platform::RunServingEvents(
        [&](std::stop_token stop) {
            const std::vector<std::uint32_t> perm = rows.SortOrder(lo, hi, col, order, type, stop);
            if (!stop.stop_requested())
                sorted = rows.Reorder(lo, perm);
        },
        [&st] { return st.bQuit; });
    if (!done || st.bQuit)
        return false;
    store.Take(lo, std::move(sorted));
    return true;
}

void FileGrid_HeadClick(ListControls &list, int column)
{
    ProgramState &st = list.st;
    bool locked = false;
    QString shown;
    // The text from before the sort comes back, as the keys pressed meanwhile
    // would have left it: Esc adds the suffix, any other key takes it away.
    const auto restoreStatus = [&] {
        const QString &suffix = NoTreeSaveSuffix();
        const bool escMeanwhile = st.strStatus.endsWith(suffix);
        st.strStatus = shown;
        const bool marked = st.strStatus.endsWith(suffix);
        if (marked)
            st.strStatus.chop(suffix.size());
        if (st.bNoTreeSave && (marked || escMeanwhile))
            st.strStatus += suffix;
        ShowStatusProgress(st, list.status);
    };
    try {
        platform::SetPointer(platform::Pointer::Busy);
        if (DBArrHasRows(st.DBArr) && !st.bBusy) {
            const int c = column + 1;
            if (c == st.iSortCol)
                st.iSortOrder = st.iSortOrder == 0 ? 1 : 0;
            else
                st.iSortOrder = 0;
            st.iSortType = SortTypeOfColumn(column);
            // Locked as during a refresh while the rows are sorted.
            const bool gridHadFocus = list.grid.hasFocus();
            shown = st.strStatus;
            SetBusy(list, true);
            locked = true;
            platform::SetPointer(platform::Pointer::Busy);
            if (!SortRowsServingEvents(st, list.status, c, st.iSortOrder, st.iSortType))
                return; // the window is going away
            st.iSortCol = c;
            GridShowSort(st, list.grid, st.iSortCol, st.iSortOrder);
            list.grid.Rebind();
            restoreStatus();
            SetBusy(list, false);
            locked = false;
            if (gridHadFocus)
                list.grid.setFocus();
        }
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        // Not "Sorting N Rows..." behind the message.
        if (locked)
            restoreStatus();
        platform::MsgBox(QStringLiteral("frmLystrand.FileGrid_HeadClick : ") +
                         QString::fromUtf8(e.what()));
        if (locked)
            SetBusy(list, false);
    }
}
