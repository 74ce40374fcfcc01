/*
 * Presents the row store to a table view as a read-only table of three columns. It holds a pointer
 * to the store and reads each cell on demand, so grid row r shows store row r + 1. Column captions
 * are kept here; changing one notifies the header. SetStore and Rebind reset the model so that
 * views query it again after the store changes.
 */
#include "filelist/FileGridModel.h"

#include "filelist/FileRowStore.h"
#include "platform/Regional.h"

#include <climits>

FileGridModel::FileGridModel(const FileRowStore *store, QObject *parent)
    : QAbstractTableModel(parent),
      store_(store), captions_{QStringLiteral("file name"), QStringLiteral("last modified"),
                               QStringLiteral("size(KB)")}
{
}

void FileGridModel::SetStore(const FileRowStore *store)
{
    // The reset brackets the swap so that views drop every index into the old store.
    beginResetModel();
    store_ = store;
    endResetModel();
}

void FileGridModel::Rebind()
{
    beginResetModel();
    endResetModel();
}

void FileGridModel::SetHeaderCaption(int section, const QString &caption)
{
    // An unchanged caption returns early, which avoids a header signal and a repaint.
    if (section < 0 || section >= captions_.size() || captions_.at(section) == caption)
        return;
    captions_[section] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
}

QString FileGridModel::HeaderCaption(int section) const
{
    return section >= 0 && section < captions_.size() ? captions_.at(section) : QString();
}

int FileGridModel::rowCount(const QModelIndex &parent) const
{
    // Shows no rows until the store has at least three columns. Because Qt counts rows as int, a
    // store of 3e9 rows shows 2147483647.
    if (parent.isValid() || !store_ || store_->Count(2) < 3)
        return 0;
    return int(std::min<qint64>(store_->Count(1), INT_MAX));
}

int FileGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant FileGridModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps a stale index, from before a store shrank and Rebind ran, from reading
    // past the end.
    if (!store_ || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const qint64 row = qint64(index.row()) + 1;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return store_->NameCell(row);
        case 1: {
            const QDateTime dt = store_->DateCell(row);
            return dt.isValid() ? platform::DateTimeText(dt) : QString();
        }
        case 2:
            return store_->SizeCell(row);
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        // Sizes are right-aligned so their digits line up; the other columns are left-aligned.
        if (index.column() == 2)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant FileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return HeaderCaption(section);
    // Vertical header sections get an empty string rather than a row number.
    return QString(); // record selectors: a blank button per row, no numbers
}

bool FileGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                  int role)
{
    // Only horizontal captions in the edit or display role can be set; it returns true even when
    // the caption was already the same.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) ||
        section < 0 || section >= captions_.size())
        return false;
    SetHeaderCaption(section, value.toString());
    return true;
}

Qt::ItemFlags FileGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool FileGridModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false; // the list shows the file system; it is never edited here
}
