#pragma once

// The row store behind the file list: rows 1..n of three typed cells
//   1: relative path and name (folder rows carry one leading space)
//   2: last-write date-time (local time of the file's own instant, whole seconds)
//   3: size in KB in the "standard" number format, or "Directory" for a folder
// It offers the operations of a two-dimensional array object (clear,
// redimension, bounds, count, cells, sort) and stores rows compactly so that
// lists of millions of entries fit: names as a folder index plus a leaf (both
// the bytes as on disk), times and sizes as numbers, texts made only when a
// cell is read.

#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <stop_token>
#include <vector>

class FileRowStore
{
public:
    // --- array-object operations -------------------------------------------------
    // Empty state: rows 1..0 and columns 1..0.
    void Clear();
    // Sets the bounds, keeping every row that stays inside them. The program only
    // uses row lower bound 1 and columns 1..3 (or 1..0 for the empty state).
    void ReDim(qint64 rowLower, qint64 rowUpper, int colLower, int colUpper);
    qint64 LowerBound(int dim) const; // dim 1: rows, dim 2: columns
    qint64 UpperBound(int dim) const;
    qint64 Count(int dim) const;
    // Reorders whole rows first..last in place by one key column.
    //   col 1..3; order 0 ascending, 1 descending; type 9 (names), 4 (dates), 11 (sizes)
    void Sort(qint64 first, qint64 last, int col, int order, int type);
    // The same sort in steps, so that the work can run on another thread
    // while the window goes on reading the store: SortOrder only reads the
    // store and gives the new order of rows first..last (indexes counted from
    // first), Reorder (below) copies the rows in that order, and Take puts
    // them in place in one step. SortOrder gives nothing when `stop` is
    // requested before it is done.
    std::vector<std::uint32_t> SortOrder(qint64 first, qint64 last, int col, int order, int type,
                                         std::stop_token stop = {}) const;

    // --- cells, rows 1..n ------------------------------------------------------------
    QVariant Value(qint64 row, int col) const; // QString, QDateTime, QString
    // The name as a person sees it (bytes that are not UTF-8 as U+FFFD), with
    // the folder row's leading space. Never a path: see RelativePath.
    QString NameCell(qint64 row) const;
    QDateTime DateCell(qint64 row) const;
    QString SizeCell(qint64 row) const;
    bool IsFolderRow(qint64 row) const;
    qint64 SizeBytes(qint64 row) const; // 0 for folder rows
    qint64 MTimeSecs(qint64 row) const; // seconds since the epoch

    // --- appending (the folder scan) -------------------------------------------------
    // Registers the relative folder (empty, or ending in "/") that following
    // rows lie in and returns its index; cheap to call once per scanned folder.
    std::uint32_t AddFolder(const QByteArray &relDirUtf8);
    // Writes row `row` (which must exist, normally the last one after growing by one).
    void SetFileRow(qint64 row, std::uint32_t folder, const char *leafUtf8, qsizetype leafLen,
                    qint64 sizeBytes, qint64 mtimeSecs);
    void SetFolderRow(qint64 row, std::uint32_t folder, const char *leafUtf8, qsizetype leafLen,
                      qint64 mtimeSecs);

    // Memory held by the store, for benchmarks.
    std::size_t MemoryBytes() const;

    // The row's relative path and name as stored (UTF-8 bytes as on disk, no
    // leading space): names with bytes that are not UTF-8 reach the file this way.
    QByteArray RelativePathBytes(qint64 row) const;
    // The same in the program's exact path form (platform::DecodeFileName).
    QString RelativePath(qint64 row) const;
    // Length in bytes of the name cell, for measuring the widest names cheaply.
    qsizetype NameCellBytes(qint64 row) const;
    // The name cell's stored pieces, without copying: the relative folder ("" or
    // ending in "/") and the leaf, UTF-8 as on disk. The views hold until the store
    // changes. A row not written yet has `written` false and empty views.
    struct NameParts
    {
        QByteArrayView folder;
        QByteArrayView leaf;
        bool folderRow = false; // shown with one leading space
        bool written = false;
    };
    NameParts NamePartsOf(qint64 row) const;

private:
    struct Row
    {
        qint64 mtime = 0;
        qint64 size = kEmpty; // bytes; kFolder for folder rows; kEmpty before writing
        std::uint64_t leafOff = 0;
        std::uint32_t folder = 0;
        std::uint32_t leafLen = 0;
    };
    static constexpr qint64 kFolder = -1;
    static constexpr qint64 kEmpty = -2;

    bool validRow(qint64 row) const { return row >= 1 && row <= qint64(rows_.size()); }
    const Row &rowAt(qint64 row) const { return rows_[std::size_t(row - 1)]; }
    void setRow(qint64 row, std::uint32_t folder, const char *leaf, qsizetype len, qint64 size,
                qint64 mtime);
    struct StopCheck;
    void sortByName(const Row *base, std::vector<std::uint32_t> &perm, bool desc,
                    StopCheck &check) const;
    // Folder rows 0, file rows 1, rows not written yet 2.
    static int rowRank(const Row &r) { return r.size == kEmpty ? 2 : r.size == kFolder ? 0 : 1; }
    // Whether x goes before y in a name sort, given the collator's answer for
    // their names (or 0); folder rows first, unwritten rows last, equal names
    // by their bytes; descending reverses all.
    bool nameLess(const Row &x, const Row &y, int nameOrder, bool desc) const;
    // Orders perm (rows from base on) by name without a collation key per row
    // (ASCII names by a table, the others by the collator, folders and the
    // names within each folder put in order once); false, with perm untouched,
    // when the collator orders ASCII in a way the table cannot follow.
    bool sortByNameFast(const Row *base, std::vector<std::uint32_t> &perm, bool desc,
                        const QCollator &collator, const std::vector<QString> &folderText,
                        StopCheck &check) const;
    // Writes perm in name order from each folder's rows in leaf order (grouped,
    // start) and the folders' nesting (byName, end); false, with perm
    // untouched, if the blocks did not account for every row.
    template <typename CompareNames>
    bool mergeFolderBlocks(const Row *base, std::vector<std::uint32_t> &perm, bool desc,
                           const std::vector<std::uint32_t> &start,
                           const std::vector<std::uint32_t> &grouped,
                           const std::vector<std::uint32_t> &byName,
                           const std::vector<std::uint32_t> &end, const CompareNames &compareNames,
                           StopCheck &check) const;

    std::vector<Row> rows_;
    std::vector<char> leaves_;        // the leaf names, back to back
    std::vector<QByteArray> folders_; // relative folders, "" or ending in "/"
    int colLower_ = 1;
    int colUpper_ = 0;

public:
    // Rows copied into a new order without changing the store (so on another
    // thread while the window reads it), for Take to put in place in one step.
    class Reordered
    {
    private:
        friend class FileRowStore;
        std::vector<Row> rows_;
    };
    Reordered Reorder(qint64 first, const std::vector<std::uint32_t> &order) const;
    // Rows first.. become the reordered ones (made from the unchanged store).
    void Take(qint64 first, Reordered &&rows);
};

// True when the store holds at least one row.
bool DBArrHasRows(const FileRowStore &store);
