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
    QByteArray text;
    {
        ByteSink out(text);
        const SizeText sizes;
        DateTextCache dates;
        for (const qint64 row : rows) {
            if (row < store.LowerBound(1) || row > store.UpperBound(1) || IsListFileRow(store, row))
                continue;
            AppendNameCell(out, store, row);
            out.Add('\t');
            dates.AppendUtf8(out, store.MTimeSecs(row));
            out.Add('\t');
            if (store.IsFolderRow(row))
                out.Add("Directory", 9);
            else
                sizes.Append(out, store.SizeBytes(row));
            out.Add("\r\n", 2);
        }
    }
    QGuiApplication::clipboard()->setText(DecodeListText(text));
}
