#include "filelist/ListRefresh.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/ListControls.h"
#include "filelist/ListCore.h"
#include "filelist/ListSummary.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "tree/TreeMark.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <exception>

void GridAutoSize(FileGrid &grid)
{
    try {
        grid.AutoSizeColumns();
    } catch (...) {
    }
}

void FillFileGrid(ListControls &list, const QString &folder)
{
    ProgramState &st = list.st;
    if (st.bBusy)
        return;
    // A close request is final: nothing is listed after it, and the flag
    // stays set so that start-up and the work unwinding see it.
    if (st.bQuit)
        return;
    try {
        SetBusy(list, true);
        BeginListing(st);
        SelectTreeNode(list, folder);
        platform::SetPointer(platform::Pointer::Busy);
        ClearListing(st);
        // The grid reads the store in place: it must not see rows that are gone.
        list.grid.Rebind();
        if (folder.isEmpty()) {
            SetBusy(list, false);
            return;
        }
        const QString pattern = list.pattern.text();
        ScanListing(st, list.status, folder, pattern);
        if (st.bQuit) {
            // The window is going away: touch nothing more.
            st.bGoOn = false;
            return;
        }
        // Whether the scan was stopped; an Esc during the sort stops nothing.
        const bool stopped = !st.bGoOn;
        if (!SortRowsServingEvents(st, list.status, st.iSortCol, st.iSortOrder, st.iSortType)) {
            st.bGoOn = false;
            return;
        }
        list.grid.Rebind();
        st.strStatus = ListSummary(folder, pattern, st.bSubDirs, st.DBArr.UpperBound(1),
                                   st.dblTotalKB, stopped);
        ShowStatus(st, list.status);
        // Fitting the columns of a long list takes a while: events first, if due.
        platform::DoEvents();
        if (st.bQuit)
            return;
        GridAutoSize(list.grid);
        platform::SetPointer(platform::Pointer::Default);
        SetBusy(list, false);
        list.grid.setFocus();
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.FillFileGrid : ") + QString::fromUtf8(e.what()));
        SetBusy(list, false);
    }
}

namespace {
void optionClicked(ListControls &list, bool &option, const QCheckBox &box, const char *handler)
{
    try {
        option = box.checkState() != Qt::Unchecked;
        if (!list.st.strCurDir.isEmpty()) {
            FillFileGrid(list, list.st.strCurDir);
        } else {
            const QSignalBlocker block(&list.subDirs);
            list.subDirs.setChecked(false);
            list.st.bSubDirs = false;
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.") + QString::fromLatin1(handler) +
                         QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

void chkShowDirs_Click(ListControls &list, const QCheckBox &chkShowDirs)
{
    optionClicked(list, list.st.bShowDirs, chkShowDirs, "chkShowDirs_Click");
}

void chkShowFiles_Click(ListControls &list, const QCheckBox &chkShowFiles)
{
    optionClicked(list, list.st.bShowFiles, chkShowFiles, "chkShowFiles_Click");
}

void chkSubDirs_Click(ListControls &list)
{
    optionClicked(list, list.st.bSubDirs, list.subDirs, "chkSubDirs_Click");
}
