#include "filelist/ColumnSort.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/ListCore.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <exception>

void GridShowSort(frmLystrand &f, int sortCol, int sortOrder)
{
    try {
        FileGridModel *model = f.FileGrid->GridModel();
        for (int i = 0; i < 3; ++i) {
            const QString name = f.st.strColNames.value(i);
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

void FileGrid_HeadClick(frmLystrand &f, int column)
{
    ProgramState &st = f.st;
    try {
        platform::SetPointer(platform::Pointer::Busy);
        if (DBArrHasRows(st.DBArr)) {
            const int c = column + 1;
            if (c == st.iSortCol)
                st.iSortOrder = st.iSortOrder == 0 ? 1 : 0;
            else
                st.iSortOrder = 0;
            st.iSortType = SortTypeOfColumn(column);
            st.DBArr.Sort(st.DBArr.LowerBound(1), st.DBArr.UpperBound(1), c, st.iSortOrder,
                          st.iSortType);
            st.iSortCol = c;
            GridShowSort(f, st.iSortCol, st.iSortOrder);
            f.FileGrid->Rebind();
        }
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("frmLystrand.FileGrid_HeadClick : ") +
                         QString::fromUtf8(e.what()));
    }
}
