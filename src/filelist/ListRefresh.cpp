#include "filelist/ListRefresh.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/ListCore.h"
#include "filelist/ListSummary.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>

#include <exception>

void SetBusy(frmLystrand &f, bool busy)
{
    platform::SetPointer(platform::Pointer::Busy);
    f.st.bBusy = busy;
    for (QWidget *w : {static_cast<QWidget *>(f.chkShowDirs),
                       static_cast<QWidget *>(f.chkShowFiles), static_cast<QWidget *>(f.chkSubDirs),
                       static_cast<QWidget *>(f.txtPattern), static_cast<QWidget *>(f.TreeViewDirs),
                       static_cast<QWidget *>(f.Toolbar1), static_cast<QWidget *>(f.FileGrid)})
        w->setEnabled(!busy);
    platform::SetPointer(platform::Pointer::Default);
}

void GridAutoSize(frmLystrand &f)
{
    try {
        f.FileGrid->AutoSizeColumns();
    } catch (...) {
    }
}

void FillFileGrid(frmLystrand &f, const QString &folder)
{
    ProgramState &st = f.st;
    if (st.bBusy)
        return;
    // A close request is final: nothing is listed after it, and the flag
    // stays set so that start-up and the work unwinding see it.
    if (st.bQuit)
        return;
    try {
        SetBusy(f, true);
        BeginListing(st);
        SelectTreeNode(f, folder);
        platform::SetPointer(platform::Pointer::Busy);
        ClearListing(st);
        // The grid reads the store in place: it must not see rows that are gone.
        f.FileGrid->Rebind();
        if (folder.isEmpty()) {
            SetBusy(f, false);
            return;
        }
        const QString pattern = f.txtPattern->text();
        ScanListing(st, f, folder, pattern);
        if (st.bQuit) {
            // The window is going away: touch nothing more.
            st.bGoOn = false;
            return;
        }
        // Whether the scan was stopped; an Esc during the sort stops nothing.
        const bool stopped = !st.bGoOn;
        if (!SortRowsServingEvents(st, f, st.iSortCol, st.iSortOrder, st.iSortType)) {
            st.bGoOn = false;
            return;
        }
        f.FileGrid->Rebind();
        st.strStatus = ListSummary(folder, pattern, st.bSubDirs, st.DBArr.UpperBound(1),
                                   st.dblTotalKB, stopped);
        ShowStatus(st, f);
        // Fitting the columns of a long list takes a while: events first, if due.
        platform::DoEvents();
        if (st.bQuit)
            return;
        GridAutoSize(f);
        platform::SetPointer(platform::Pointer::Default);
        SetBusy(f, false);
        f.FileGrid->setFocus();
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.FillFileGrid : ") + QString::fromUtf8(e.what()));
        SetBusy(f, false);
    }
}

namespace {
void optionClicked(frmLystrand &f, bool &option, QCheckBox *box, const char *handler)
{
    try {
        option = box->checkState() != Qt::Unchecked;
        if (!f.st.strCurDir.isEmpty()) {
            FillFileGrid(f, f.st.strCurDir);
        } else {
            const QSignalBlocker block(f.chkSubDirs);
            f.chkSubDirs->setChecked(false);
            f.st.bSubDirs = false;
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.") + QString::fromLatin1(handler) +
                         QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

void chkShowDirs_Click(frmLystrand &f)
{
    optionClicked(f, f.st.bShowDirs, f.chkShowDirs, "chkShowDirs_Click");
}

void chkShowFiles_Click(frmLystrand &f)
{
    optionClicked(f, f.st.bShowFiles, f.chkShowFiles, "chkShowFiles_Click");
}

void chkSubDirs_Click(frmLystrand &f)
{
    optionClicked(f, f.st.bSubDirs, f.chkSubDirs, "chkSubDirs_Click");
}
