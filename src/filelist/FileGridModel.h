#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class FileRowStore;

// The grid's view of the row store: reads cells in place when they are drawn,
// never copies the rows. Grid column c shows store column c + 1. Read-only.
class FileGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FileGridModel(const FileRowStore *store = nullptr, QObject *parent = nullptr);

    void SetStore(const FileRowStore *store);
    const FileRowStore *Store() const { return store_; }
    // The store was refilled or reordered: views read everything again.
    void Rebind();
    void SetHeaderCaption(int section, const QString &caption);
    QString HeaderCaption(int section) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    const FileRowStore *store_ = nullptr;
    QStringList captions_;
};
