#include "output/SelectionCopy.h"

#include "app/ProgramState.h"
#include "output/ClipboardAndFile.h"
#include "output/ListText.h"

#include <QClipboard>
#include <QGuiApplication>

void CopyRowsToClipboard(ProgramState &st, const QList<qint64> &rows)
{
    const FileRowStore &store = st.DBArr;
    const qint64 count = store.UpperBound(1) - store.LowerBound(1) + 1;
    if (rows.isEmpty() || count <= 0)
        return;
    // Every row chosen: the Copy command's own path, which also serves lists
    // of millions of rows.
    if (rows.size() == count) {
        CopyToClipboard(st);
        return;
    }
    QGuiApplication::clipboard()->setText(DecodeListText(BuildRowsText(store, rows)));
}
