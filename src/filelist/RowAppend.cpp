#include "filelist/RowAppend.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/FileRowStore.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"

#include <exception>

void DBArrAddRow(ProgramState &st, FileRowStore &store)
{
    platform::DoEvents();
    if (!st.bGoOn)
        return;
    store.ReDim(1, store.UpperBound(1) + 1, 1, 3);
}

void DBArrSatzNeu(ProgramState &st, StatusOutput &out, FileRowStore &store, std::uint32_t folder,
                  const char *leafUtf8, qsizetype leafLen, std::optional<qint64> sizeBytes,
                  qint64 mtimeSecs)
{
    try {
        DBArrAddRow(st, store);
        if (!st.bGoOn)
            return;
        const qint64 r = store.UpperBound(1);
        if (sizeBytes) {
            store.SetFileRow(r, folder, leafUtf8, leafLen, *sizeBytes, mtimeSecs);
            st.dblTotalKB += double(*sizeBytes) / 1024.0;
        } else {
            store.SetFolderRow(r, folder, leafUtf8, leafLen, mtimeSecs);
        }
        // The count is built only when the window will get to show it: text per
        // row would cost more than the scan itself. The first row shows at once.
        if (r == 1 || platform::YieldDue()) {
            st.strStatus =
                QString::number(r) + QStringLiteral(" Rows - Press [Esc] to stop searching...");
            ShowStatusProgress(st, out);
        }
        platform::DoEvents();
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.DBArrSatzNeu : ") +
                         QString::fromLocal8Bit(e.what()));
    }
}
