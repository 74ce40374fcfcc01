/*
 * Finds how wide one column's widest text is among store rows 1..n without measuring every row.
 * Each column uses its own guess at which texts are widest. For names, it keeps the 64 longest in
 * bytes and measures only those. For dates, it measures up to about 64 rows spread evenly through
 * the list. For sizes, it measures the largest size and, if any folder row exists, the word
 * "Directory". The result is 0 when there are no rows.
 */
#include "filelist/ColumnFit.h"

#include "filelist/FileRowStore.h"
#include "platform/Regional.h"

#include <QFontMetrics>

#include <algorithm>
#include <queue>
#include <vector>

int WidestCellWidth(const FileRowStore &store, qint64 n, int column, const QFontMetrics &fm)
{
    int widest = 0;
    auto measure = [&](const QString &text) {
        widest = std::max(widest, fm.horizontalAdvance(text));
    };
    // The row count is capped at the store's size: asking for 10 rows of a 5-row store measures 5.
    n = std::min(n, store.UpperBound(1));
    if (n <= 0)
        return 0;
    constexpr int kSample = 64;
    if (column == 0) {
        // The longest names in bytes are the likely widest; measure only those.
        using Entry = std::pair<qsizetype, qint64>;
        // A min-heap, so its top is the shortest name kept; a longer name replaces it, and one of
        // equal length does not.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> longest;
        for (qint64 r = 1; r <= n; ++r) {
            const qsizetype len = store.NameCellBytes(r);
            if (longest.size() < std::size_t(kSample)) {
                longest.emplace(len, r);
            } else if (len > longest.top().first) {
                longest.pop();
                longest.emplace(len, r);
            }
        }
        for (; !longest.empty(); longest.pop())
            measure(store.NameCell(longest.top().second));
    } else if (column == 1) {
        // Dates share one layout; spread samples catch longer month or day texts.
        const qint64 step = std::max<qint64>(1, n / kSample);
        // With 1000 rows the step is 15, so rows 1, 16, 31 and so on are measured; with fewer than
        // 64 rows the step is 1 and every row is measured.
        for (qint64 r = 1; r <= n; r += step) {
            const QDateTime dt = store.DateCell(r);
            measure(dt.isValid() ? platform::DateTimeText(dt) : QString());
        }
    } else {
        // The largest size has the most digits; "Directory" may be wider still.
        qint64 maxRow = 1;
        bool anyFolder = false;
        for (qint64 r = 1; r <= n; ++r) {
            if (store.SizeBytes(r) > store.SizeBytes(maxRow))
                maxRow = r;
            anyFolder = anyFolder || store.IsFolderRow(r);
        }
        // Formatted as size in KB, the same way the size cell is.
        measure(platform::FormatStandard(double(store.SizeBytes(maxRow)) / 1024.0));
        if (anyFolder)
            measure(QStringLiteral("Directory"));
    }
    return widest;
}
