#pragma once

// The list as text: one line per row, the three cells separated by a tab
// (clipboard) or ";" (list file), each line ended by CR LF. No cell is quoted;
// the list file's own row is left out.

#include <QString>

#include <functional>
#include <vector>

class FileRowStore;

// Name of the list file on disk and, at the same time, the mark of its own
// row in a list. The two leading spaces are part of the name.
inline const QString &ListFileName()
{
    static const QString name = QStringLiteral("  DirListFile.txt");
    return name;
}

// True when the row is the list file of the listed folder itself (exact, case-sensitive).
bool IsListFileRow(const FileRowStore &store, qint64 row);

// Builds the lines of rows first..last into one buffer. Every `flushChars`
// characters (0: never) the buffer is handed to `flush` and emptied, so a
// file can be written in pieces. Yields to the window between rows. Rows
// beyond the store's current end (it may shrink during a yield) end the walk;
// the return value says whether every row was read.
bool BuildListText(const FileRowStore &store, QChar separator, QString &out,
                   qsizetype flushChars = 0, const std::function<bool(QString &)> &flush = {});

// The names of all rows but the list file's, each followed by CR LF.
QString BuildNameText(const FileRowStore &store);

// The cell text of a last-modified time: short date, a space, the long time;
// the date alone at exactly midnight. Same text as platform::DateTimeText, but
// cached per day and per second of the day for long lists.
class DateTextCache
{
public:
    void Append(QString &out, qint64 secsSinceEpoch);

private:
    struct Day
    {
        qint64 key = -1;
        QString text;
    };
    Day days_[64];
    std::vector<QString> times_; // by second of the day, made on first use
};
