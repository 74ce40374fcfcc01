#include "filelist/ListRefresh.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FolderScan.h"
#include "filelist/ListSummary.h"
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
    try {
        SetBusy(f, true);
        st.bNoTreeSave = false;
        st.bGoOn = true;
        st.dblTotalKB = 0;
        st.bQuit = false;
        SelectTreeNode(f, folder);
        platform::SetPointer(platform::Pointer::Busy);
        st.DBArr.Clear();
        st.DBArr.ReDim(1, 0, 1, 0);
        // The grid reads the store in place: it must not see rows that are gone.
        f.FileGrid->Rebind();
        if (folder.isEmpty()) {
            SetBusy(f, false);
            return;
        }
        if (st.bShowDirs || st.bShowFiles)
            FillArrWFileNames(st, f, folder, f.txtPattern->text(), QString());
        if (st.bQuit) {
            // The window is going away: touch nothing more.
            st.bGoOn = false;
            return;
        }
        const qint64 lo = st.DBArr.LowerBound(1);
        const qint64 hi = st.DBArr.UpperBound(1);
        if (lo < hi)
            st.DBArr.Sort(lo, hi, st.iSortCol, st.iSortOrder, st.iSortType);
        f.FileGrid->Rebind();
        st.strStatus =
            ListSummary(folder, f.txtPattern->text(), st.bSubDirs, hi, st.dblTotalKB, !st.bGoOn);
        ShowStatus(st, f);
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
