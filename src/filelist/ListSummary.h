#pragma once

#include <QString>

// The status line after a listing, for example "/tmp/*.* +subdirs (987 Rows/12.3 MB)".
// totalKB is the size total in KB; the unit grows to MB above 1024 KB and to GB
// above 1,024,000 KB. `aborted` appends " !Search aborted!".
QString ListSummary(const QString &strCurDir, const QString &pattern, bool bSubDirs, qint64 rows,
                    double totalKB, bool aborted);
