#include "filelist/FileRowStore.h"

#include "filelist/AsciiCollation.h"
#include "platform/FileNames.h"
#include "platform/Regional.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>

void FileRowStore::Clear()
{
    // Give the memory back: a listing of millions of rows should not pin it for the run.
    std::vector<Row>().swap(rows_);
    std::vector<char>().swap(leaves_);
    std::vector<QByteArray>().swap(folders_);
    colLower_ = 1;
    colUpper_ = 0;
}

void FileRowStore::ReDim(qint64 rowLower, qint64 rowUpper, int colLower, int colUpper)
{
    Q_UNUSED(rowLower); // rows always start at 1
    const qint64 n = std::max<qint64>(0, rowUpper);
    rows_.resize(std::size_t(n)); // amortised: growing by one row does not copy per row
    colLower_ = colLower;
    colUpper_ = colUpper;
    if (n == 0 && colUpper < colLower) {
        leaves_.clear();
        folders_.clear();
    }
}

qint64 FileRowStore::LowerBound(int dim) const
{
    return dim == 2 ? colLower_ : 1;
}

qint64 FileRowStore::UpperBound(int dim) const
{
    return dim == 2 ? colUpper_ : qint64(rows_.size());
}

qint64 FileRowStore::Count(int dim) const
{
    return std::max<qint64>(0, UpperBound(dim) - LowerBound(dim) + 1);
}

std::uint32_t FileRowStore::AddFolder(const QByteArray &relDirUtf8)
{
    if (!folders_.empty() && folders_.back() == relDirUtf8)
        return std::uint32_t(folders_.size() - 1);
    folders_.push_back(relDirUtf8);
    return std::uint32_t(folders_.size() - 1);
}

void FileRowStore::setRow(qint64 row, std::uint32_t folder, const char *leaf, qsizetype len,
                          qint64 size, qint64 mtime)
{
    if (!validRow(row) || folder >= folders_.size() || len < 0)
        return;
    Row &r = rows_[std::size_t(row - 1)];
    r.folder = folder;
    r.leafOff = leaves_.size();
    r.leafLen = std::uint32_t(len);
    r.size = size;
    r.mtime = mtime;
    leaves_.insert(leaves_.end(), leaf, leaf + len);
}

void FileRowStore::SetFileRow(qint64 row, std::uint32_t folder, const char *leafUtf8,
                              qsizetype leafLen, qint64 sizeBytes, qint64 mtimeSecs)
{
    setRow(row, folder, leafUtf8, leafLen, std::max<qint64>(0, sizeBytes), mtimeSecs);
}

void FileRowStore::SetFolderRow(qint64 row, std::uint32_t folder, const char *leafUtf8,
                                qsizetype leafLen, qint64 mtimeSecs)
{
    setRow(row, folder, leafUtf8, leafLen, kFolder, mtimeSecs);
}

QByteArray FileRowStore::RelativePathBytes(qint64 row) const
{
    if (!validRow(row))
        return QByteArray();
    const Row &r = rowAt(row);
    if (r.size == kEmpty)
        return QByteArray();
    QByteArray out;
    out.reserve(folders_[r.folder].size() + r.leafLen);
    out += folders_[r.folder];
    out.append(leaves_.data() + r.leafOff, qsizetype(r.leafLen));
    return out;
}

qsizetype FileRowStore::NameCellBytes(qint64 row) const
{
    if (!validRow(row))
        return 0;
    const Row &r = rowAt(row);
    if (r.size == kEmpty)
        return 0;
    return folders_[r.folder].size() + r.leafLen + (r.size == kFolder ? 1 : 0);
}

FileRowStore::NameParts FileRowStore::NamePartsOf(qint64 row) const
{
    NameParts parts;
    if (!validRow(row) || rowAt(row).size == kEmpty)
        return parts;
    const Row &r = rowAt(row);
    parts.folder = QByteArrayView(folders_[r.folder]);
    parts.leaf = QByteArrayView(leaves_.data() + r.leafOff, qsizetype(r.leafLen));
    parts.folderRow = r.size == kFolder;
    parts.written = true;
    return parts;
}

QString FileRowStore::NameCell(qint64 row) const
{
    if (!validRow(row) || rowAt(row).size == kEmpty)
        return QString();
    const Row &r = rowAt(row);
    // Folder rows are stored as "Sub/" + "Deeper" and shown as " Sub/Deeper";
    // a byte that is not UTF-8 shows as U+FFFD, a leading byte order mark stays.
    QString path = platform::DisplayFileName(QByteArrayView(RelativePathBytes(row)));
    if (r.size == kFolder)
        path.prepend(u' ');
    return path;
}

QString FileRowStore::RelativePath(qint64 row) const
{
    return platform::DecodeFileName(RelativePathBytes(row));
}

QDateTime FileRowStore::DateCell(qint64 row) const
{
    if (!validRow(row) || rowAt(row).size == kEmpty)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(rowAt(row).mtime);
}

QString FileRowStore::SizeCell(qint64 row) const
{
    if (!validRow(row) || rowAt(row).size == kEmpty)
        return QString();
    const Row &r = rowAt(row);
    if (r.size == kFolder)
        return QStringLiteral("Directory");
    return platform::FormatStandard(double(r.size) / 1024.0);
}

bool FileRowStore::IsFolderRow(qint64 row) const
{
    return validRow(row) && rowAt(row).size == kFolder;
}

qint64 FileRowStore::SizeBytes(qint64 row) const
{
    return validRow(row) ? std::max<qint64>(0, rowAt(row).size) : 0;
}

qint64 FileRowStore::MTimeSecs(qint64 row) const
{
    return validRow(row) ? rowAt(row).mtime : 0;
}

QVariant FileRowStore::Value(qint64 row, int col) const
{
    if (!validRow(row) || col < colLower_ || col > colUpper_ || rowAt(row).size == kEmpty)
        return QVariant();
    switch (col) {
    case 1:
        return NameCell(row);
    case 2:
        return DateCell(row);
    case 3:
        return SizeCell(row);
    default:
        return QVariant();
    }
}

std::size_t FileRowStore::MemoryBytes() const
{
    std::size_t bytes = sizeof(*this) + rows_.capacity() * sizeof(Row) + leaves_.capacity() +
                        folders_.capacity() * sizeof(QByteArray);
    for (const QByteArray &f : folders_)
        bytes += std::size_t(f.capacity()) + 16;
    return bytes;
}

// Checked now and then inside the comparisons: a sort that is no longer
// wanted (the window is closing) ends within a few thousand of them.
struct FileRowStore::StopCheck
{
    struct Stopped
    {
    };
    std::stop_token token;
    unsigned count = 0;
    void operator()()
    {
        if ((++count & 4095) == 0 && token.stop_requested())
            throw Stopped{};
    }
};

void FileRowStore::Sort(qint64 first, qint64 last, int col, int order, int type)
{
    Take(first, Reorder(first, SortOrder(first, last, col, order, type)));
}

std::vector<std::uint32_t> FileRowStore::SortOrder(qint64 first, qint64 last, int col, int order,
                                                   int type, std::stop_token stop) const
{
    Q_UNUSED(type); // the cells of each column have one type; the column decides the order
    first = std::max<qint64>(first, 1);
    last = std::min<qint64>(last, qint64(rows_.size()));
    if (first >= last)
        return {};
    const bool desc = order != 0;
    const Row *base = rows_.data() + (first - 1);
    std::vector<std::uint32_t> perm(std::size_t(last - first + 1));
    std::iota(perm.begin(), perm.end(), 0u);
    StopCheck check{std::move(stop)};
    try {
        // Keys: unwritten rows last, folder rows before files (as their leading
        // space puts them in a name sort), then the column's value. Descending
        // reverses all. Stable, as rows of equal keys kept their order before.
        switch (col) {
        case 2:
            std::stable_sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
                check();
                return desc ? base[b].mtime < base[a].mtime : base[a].mtime < base[b].mtime;
            });
            break;
        case 3:
            // By byte count, not by the text; "Directory" rows together before the files.
            std::stable_sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
                check();
                const Row &x = base[a], &y = base[b];
                const int rx = rowRank(x), ry = rowRank(y);
                if (rx != ry)
                    return desc ? rx > ry : rx < ry;
                return desc ? y.size < x.size : x.size < y.size;
            });
            break;
        default:
            sortByName(base, perm, desc, check);
            break;
        }
    } catch (const StopCheck::Stopped &) {
        return {};
    }
    return perm;
}

FileRowStore::Reordered FileRowStore::Reorder(qint64 first,
                                              const std::vector<std::uint32_t> &order) const
{
    Reordered out;
    const std::size_t off = std::size_t(std::max<qint64>(first, 1) - 1);
    if (order.empty() || off + order.size() > rows_.size())
        return out;
    out.rows_.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        out.rows_[i] = rows_[off + order[i]];
    return out;
}

void FileRowStore::Take(qint64 first, Reordered &&rows)
{
    const std::size_t off = std::size_t(std::max<qint64>(first, 1) - 1);
    std::vector<Row> &sorted = rows.rows_;
    if (sorted.empty() || off + sorted.size() > rows_.size())
        return;
    if (off == 0 && sorted.size() == rows_.size())
        rows_.swap(sorted);
    else
        std::copy(sorted.begin(), sorted.end(), rows_.begin() + std::ptrdiff_t(off));
}

void FileRowStore::sortByName(const Row *base, std::vector<std::uint32_t> &perm, bool desc,
                              StopCheck &check) const
{
    const std::size_t n = perm.size();

    const QCollator coll = platform::NameCollator(); // file2 before file10

    // Folder paths decode once; each row then only decodes its leaf.
    std::vector<QString> folderText(folders_.size());
    for (std::size_t i = 0; i < folders_.size(); ++i)
        folderText[i] = QString::fromUtf8(folders_[i]);

    QString text;

    auto textOf = [&](const Row &r) {
        if (r.size == kEmpty) // never written: no folder, sorts last whatever its text
            return QString();
        text = folderText[r.folder];
        text += QString::fromUtf8(leaves_.data() + r.leafOff, qsizetype(r.leafLen));
        return text;
    };
    auto lessThan = [&](std::uint32_t a, std::uint32_t b, int c) {
        check();
        return nameLess(base[a], base[b], c, desc);
    };

    if (n < 2000) {
        // Short lists: comparing directly costs less than building keys.
        std::vector<QString> names(n);
        for (std::size_t i = 0; i < n; ++i)
            names[i] = textOf(base[i]);
        std::stable_sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
            return lessThan(a, b, coll.compare(names[a], names[b]));
        });
    } else if (!sortByNameFast(base, perm, desc, coll, folderText, check)) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys.push_back(coll.sortKey(textOf(base[i])));
            check();
        }
        std::sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
            return lessThan(a, b, keys[a].compare(keys[b]));
        });
    }
}

bool FileRowStore::nameLess(const Row &x, const Row &y, int nameOrder, bool desc) const
{
    // Unwritten rows last, folder rows first, then the names; rows the collator
    // holds equal by their bytes, so the order never depends on the sort.
    const int rx = rowRank(x), ry = rowRank(y);
    if (rx != ry)
        return desc ? rx > ry : rx < ry;
    if (nameOrder != 0)
        return desc ? nameOrder > 0 : nameOrder < 0;
    const Row &a = desc ? y : x;
    const Row &b = desc ? x : y;
    const QByteArray &fa = folders_[a.folder];
    const QByteArray &fb = folders_[b.folder];
    const int c =
        std::memcmp(fa.constData(), fb.constData(), std::size_t(std::min(fa.size(), fb.size())));
    if (c != 0 || fa.size() != fb.size())
        return c != 0 ? c < 0 : fa.size() < fb.size();
    const int d = std::memcmp(leaves_.data() + a.leafOff, leaves_.data() + b.leafOff,
                              std::min(a.leafLen, b.leafLen));
    return d != 0 ? d < 0 : a.leafLen < b.leafLen;
}

namespace {
// Made once per language: making it checks it against the collator.
// Sorts run off the window's thread: the table is shared, never changed once
// made, and kept for every language met (normally one).
const AsciiCollation &asciiOrder(const QCollator &collator)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<AsciiCollation>> orders;
    const std::lock_guard lock(mutex);
    std::unique_ptr<AsciiCollation> &order = orders[collator.locale().name()];
    if (!order)
        order = std::make_unique<AsciiCollation>(collator);
    return *order;
}

bool bytesLess(QByteArrayView a, QByteArrayView b)
{
    const int d = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
    return d != 0 ? d < 0 : a.size() < b.size();
}
} // namespace

bool FileRowStore::sortByNameFast(const Row *base, std::vector<std::uint32_t> &perm, bool desc,
                                  const QCollator &coll, const std::vector<QString> &folderText,
                                  StopCheck &check) const
{
    const AsciiCollation &ascii = asciiOrder(coll);
    if (!ascii.Usable() || folders_.empty())
        return false;
    const std::size_t n = perm.size();
    auto leafOf = [this](const Row &r) {
        return QByteArrayView(leaves_.data() + r.leafOff, qsizetype(r.leafLen));
    };

    // Names the table orders; the others (not ASCII) go through the collator,
    // pair by pair. Both give the collator's own answer, so they mix.
    const std::size_t nf = folders_.size();
    std::vector<char> folderAscii(nf);
    for (std::size_t f = 0; f < nf; ++f)
        folderAscii[f] = AsciiCollation::Eligible(folders_[f]);
    std::vector<char> leafAscii(n);
    for (std::size_t i = 0; i < n; ++i)
        leafAscii[i] = AsciiCollation::Eligible(leafOf(base[i]));

    // The folders in name order. The names below a folder follow it (its
    // ordering text starts theirs), up to end[]; between rows of two folders
    // where neither starts the other, the folders alone decide.
    auto folderCompare = [&](std::uint32_t a, std::uint32_t b) {
        if (folderAscii[a] && folderAscii[b])
            return ascii.Compare(folders_[a], folders_[b]);
        return coll.compare(folderText[a], folderText[b]);
    };
    // For a <= b: a's ordering text starts b's. U+FFFF orders after every
    // character, so "a" + U+FFFF stays after b exactly when a starts b.
    auto folderStarts = [&](std::uint32_t a, std::uint32_t b) {
        if (folderAscii[a] && folderAscii[b])
            return ascii.IsPrefix(folders_[a], folders_[b]);
        return coll.compare(folderText[a] + QChar(0xFFFF), folderText[b]) > 0;
    };
    std::vector<std::uint32_t> byName(nf);
    std::iota(byName.begin(), byName.end(), 0u);
    std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = folderCompare(a, b);
        return c != 0 ? c < 0 : folders_[a] < folders_[b];
    });
    std::vector<std::uint32_t> pos(nf), end(nf);
    std::vector<std::uint32_t> open;
    for (std::uint32_t i = 0; i < nf; ++i) {
        pos[byName[i]] = i;
        while (!open.empty() && !folderStarts(byName[open.back()], byName[i])) {
            end[open.back()] = i - 1;
            open.pop_back();
        }
        open.push_back(i);
    }
    for (const std::uint32_t i : open)
        end[i] = std::uint32_t(nf - 1);

    // Each row's place among the rows of its folder by leaf (the collator's
    // answer, then the bytes), so that two rows of one folder, the most
    // frequent pair late in the sort, compare as two numbers.
    std::vector<std::uint32_t> leafRank(n);
    // Rows grouped by folder (start[f]..start[f + 1]), each folder's in leaf order.
    std::vector<std::uint32_t> start(nf + 1, 0);
    std::vector<std::uint32_t> grouped(n);
    {
        for (std::size_t i = 0; i < n; ++i)
            ++start[base[i].folder + 1];
        for (std::size_t f = 0; f < nf; ++f)
            start[f + 1] += start[f];
        {
            std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
            for (std::size_t i = 0; i < n; ++i)
                grouped[fill[base[i].folder]++] = std::uint32_t(i);
        }
        std::vector<std::uint32_t> local;
        std::vector<std::uint32_t> sortedRows;
        std::vector<QString> texts;
        for (std::size_t f = 0; f < nf; ++f) {
            std::uint32_t *rowsOf = grouped.data() + start[f];
            const std::size_t m = start[f + 1] - start[f];
            if (m == 0)
                continue;
            bool allAscii = true;
            for (std::size_t k = 0; k < m && allAscii; ++k)
                allAscii = leafAscii[rowsOf[k]];
            if (!allAscii) {
                texts.resize(m);
                for (std::size_t k = 0; k < m; ++k)
                    texts[k] = QString::fromUtf8(leafOf(base[rowsOf[k]]));
            }
            local.resize(m);
            std::iota(local.begin(), local.end(), 0u);
            std::sort(local.begin(), local.end(), [&](std::uint32_t a, std::uint32_t b) {
                check();
                const std::uint32_t ra = rowsOf[a], rb = rowsOf[b];
                const int c = leafAscii[ra] && leafAscii[rb]
                                  ? ascii.Compare(leafOf(base[ra]), leafOf(base[rb]))
                                  : coll.compare(texts[a], texts[b]);
                return c != 0 ? c < 0 : bytesLess(leafOf(base[ra]), leafOf(base[rb]));
            });
            sortedRows.resize(m);
            for (std::size_t k = 0; k < m; ++k) {
                sortedRows[k] = rowsOf[local[k]];
                leafRank[sortedRows[k]] = std::uint32_t(k);
            }
            // Back in place class by class: folder rows, then files, then rows
            // not written yet, each in leaf order.
            std::uint32_t *to = rowsOf;
            for (int rank = 0; rank < 3; ++rank)
                for (const std::uint32_t r : sortedRows)
                    if (rowRank(base[r]) == rank)
                        *to++ = r;
        }
    }

    QString tx, ty;
    auto collatorCompare = [&](const Row &x, const Row &y) {
        tx = folderText[x.folder];
        tx += QString::fromUtf8(leafOf(x));
        ty = folderText[y.folder];
        ty += QString::fromUtf8(leafOf(y));
        return coll.compare(tx, ty);
    };
    // x's folder starts y's folder: the rest of y's path meets x's leaf.
    auto underFolder = [&](const Row &x, const Row &y) {
        const QByteArray &fx = folders_[x.folder];
        const QByteArray &fy = folders_[y.folder];
        if (fy.startsWith(fx))
            return ascii.Compare(
                AsciiCollation::Text{leafOf(x), {}},
                AsciiCollation::Text{QByteArrayView(fy).sliced(fx.size()), leafOf(y)});
        return ascii.Compare(AsciiCollation::Text{fx, leafOf(x)},
                             AsciiCollation::Text{fy, leafOf(y)});
    };
    auto compareNames = [&](std::uint32_t a, std::uint32_t b) {
        const Row &x = base[a], &y = base[b];
        const bool leavesAscii = leafAscii[a] && leafAscii[b];
        if (x.folder == y.folder)
            return int(leafRank[a] > leafRank[b]) - int(leafRank[a] < leafRank[b]);
        const std::uint32_t px = pos[x.folder], py = pos[y.folder];
        const bool xStartsY = py > px && py <= end[px];
        const bool yStartsX = px > py && px <= end[py];
        if (!xStartsY && !yStartsX)
            return px < py ? -1 : 1;
        if (!leavesAscii || !folderAscii[x.folder] || !folderAscii[y.folder])
            return collatorCompare(x, y);
        return xStartsY ? underFolder(x, y) : -underFolder(y, x);
    };
    if (!mergeFolderBlocks(base, perm, desc, start, grouped, byName, end, compareNames, check))
        std::sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
            check();
            const Row &x = base[a], &y = base[b];
            // Names are compared only between rows of one rank.
            return nameLess(x, y, rowRank(x) == rowRank(y) ? compareNames(a, b) : 0, desc);
        });
    return true;
}

template <typename CompareNames>
bool FileRowStore::mergeFolderBlocks(const Row *base, std::vector<std::uint32_t> &perm, bool desc,
                                     const std::vector<std::uint32_t> &start,
                                     const std::vector<std::uint32_t> &grouped,
                                     const std::vector<std::uint32_t> &byName,
                                     const std::vector<std::uint32_t> &end,
                                     const CompareNames &compareNames, StopCheck &check) const
{
    // The folders in name order form nested blocks: a folder, then the folders
    // its name starts (up to end[]). Rows of unrelated folders compare by the
    // folders alone, and a folder's own rows are in leaf order already, so the
    // whole order is each folder's rows merged with its child blocks, block by
    // block, with no sort over all rows. That takes a block to compare as a
    // whole with a row of its parent. Each such step is checked: where a row
    // falls inside a child block (folder names the collator holds equal but
    // for case, accents or leading zeros, as "A/" after "a/", or a character
    // it takes for "/"), that folder's whole block is sorted pair by pair.
    constexpr std::uint32_t kNone = ~0u;
    const std::size_t nf = byName.size();
    const std::size_t n = perm.size();
    auto less = [&](std::uint32_t a, std::uint32_t b) {
        check();
        return nameLess(base[a], base[b], compareNames(a, b), false);
    };
    std::vector<std::uint32_t> first(nf), last(nf);
    struct Frame
    {
        std::uint32_t block; // place in byName
        std::uint32_t own, ownEnd;
        std::uint32_t child;
        std::uint32_t lastOfChild; // the child block just written, to check against
        std::size_t written;       // where the block's rows start in out
    };
    std::vector<Frame> stack;
    std::vector<std::uint32_t> out(n);
    std::size_t w = 0;
    for (int rank = 0; rank < 3; ++rank) {
        // The folder's own rows of this class.
        auto ownRange = [&](std::uint32_t block, std::uint32_t &b, std::uint32_t &e) {
            const std::uint32_t f = byName[block];
            b = start[f];
            e = start[f + 1];
            while (b < e && rowRank(base[grouped[b]]) < rank)
                ++b;
            std::uint32_t k = b;
            while (k < e && rowRank(base[grouped[k]]) == rank)
                ++k;
            e = k;
        };
        // The first and last row of each block, from the innermost out.
        for (std::size_t i = nf; i-- > 0;) {
            std::uint32_t b, e;
            ownRange(std::uint32_t(i), b, e);
            std::uint32_t lo = b < e ? grouped[b] : kNone;
            std::uint32_t hi = b < e ? grouped[e - 1] : kNone;
            std::uint32_t childFirst = kNone, childLast = kNone;
            for (std::uint32_t j = std::uint32_t(i) + 1; j <= end[i]; j = end[j] + 1) {
                if (first[j] == kNone)
                    continue;
                if (childFirst == kNone)
                    childFirst = first[j];
                childLast = last[j];
            }
            if (childFirst != kNone) {
                if (lo == kNone || less(childFirst, lo))
                    lo = childFirst;
                if (hi == kNone || less(hi, childLast))
                    hi = childLast;
            }
            first[i] = lo;
            last[i] = hi;
        }
        for (std::uint32_t top = 0; top < nf; top = end[top] + 1) {
            if (first[top] == kNone)
                continue;
            Frame root{top, 0, 0, top + 1, kNone, w};
            ownRange(top, root.own, root.ownEnd);
            stack.push_back(root);
            while (!stack.empty()) {
                Frame &fr = stack.back();
                if (fr.lastOfChild != kNone) {
                    if (fr.own < fr.ownEnd && less(grouped[fr.own], fr.lastOfChild)) {
                        // A row of this folder belongs inside the child block just
                        // written: this block's rows are sorted pair by pair instead.
                        w = fr.written;
                        for (std::uint32_t i = fr.block; i <= end[fr.block]; ++i) {
                            std::uint32_t b, e;
                            ownRange(i, b, e);
                            for (; b < e; ++b)
                                out[w++] = grouped[b];
                        }
                        std::sort(out.begin() + std::ptrdiff_t(fr.written),
                                  out.begin() + std::ptrdiff_t(w), less);
                        stack.pop_back();
                        continue;
                    }
                    fr.lastOfChild = kNone;
                }
                while (fr.child <= end[fr.block] && first[fr.child] == kNone)
                    fr.child = end[fr.child] + 1;
                if (fr.child > end[fr.block]) {
                    while (fr.own < fr.ownEnd)
                        out[w++] = grouped[fr.own++];
                    stack.pop_back();
                    continue;
                }
                const std::uint32_t j = fr.child;
                while (fr.own < fr.ownEnd && less(grouped[fr.own], first[j]))
                    out[w++] = grouped[fr.own++];
                fr.child = end[j] + 1;
                fr.lastOfChild = last[j];
                Frame inner{j, 0, 0, j + 1, kNone, w};
                ownRange(j, inner.own, inner.ownEnd);
                stack.push_back(inner); // fr is not used after this
            }
        }
    }
    if (w != n)
        return false;
    if (desc)
        std::reverse(out.begin(), out.end());
    perm.swap(out);
    return true;
}

bool DBArrHasRows(const FileRowStore &store)
{
    return store.Count(1) > 0;
}
