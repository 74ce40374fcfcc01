/*
 * Builds the one-line list summary: the shown folder name with the pattern, a subfolder mark, the
 * row count with the total size, and a stop notice.
 */
#include "filelist/ListSummary.h"

#include "platform/FileNames.h"
#include "platform/Regional.h"

QString ListSummary(const QString &strCurDir, const QString &pattern, bool bSubDirs, qint64 rows,
                    double totalKB, bool aborted)
{
    QString s = platform::DisplayFileName(strCurDir) + pattern + u' ';
    if (bSubDirs)
        s += QStringLiteral("+subdirs ");
    s += u'(' + QString::number(rows) +
         (rows == 1 ? QStringLiteral(" Row/") : QStringLiteral(" Rows/"));
    // The total is in KB: above 1024000 it shows GB (2097152 KB gives 2.0 GB), above 1024 it shows
    // MB.
    if (totalKB > 1024000.0)
        s += platform::FormatOneDecimal(totalKB / 1048576.0) + QStringLiteral(" GB)");
    else if (totalKB > 1024.0)
        s += platform::FormatOneDecimal(totalKB / 1024.0) + QStringLiteral(" MB)");
    else
        s += platform::FormatOneDecimal(totalKB) + QStringLiteral(" KB)");
    if (aborted)
        s += QStringLiteral(" !Search aborted!");
    return s;
}
