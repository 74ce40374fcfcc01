#pragma once

#include <QList>
#include <QTableView>

class FileGridModel;
class FileRowStore;
class RowDividerDelegate;

// The file list's grid: whole rows selected (several at once), record
// selectors at the left, no editing, no column moving. It tells the window
// about header clicks, keys, mouse moves and double clicks.
class FileGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FileGrid(QWidget *parent = nullptr);

    FileGridModel *GridModel() const { return model_; }
    void SetStore(const FileRowStore *store);
    // The store was refilled or re-sorted.
    void Rebind();

    // Two-colour rows: pale yellow and the window colour.
    void SetAlternatingRowStyle(bool on);
    bool AlternatingRowStyle() const;
    // 0: no lines, 1: black lines between rows.
    void SetRowDividerStyle(int style);
    int RowDividerStyle() const { return dividerStyle_; }
    static QColor AlternateRowColor() { return QColor(254, 255, 193); }

    // Fits each column to its widest text; quick also for millions of rows,
    // since only the likely widest texts are measured.
    void AutoSizeColumns();
    // Store rows (1..n) of the selected grid rows, in grid order.
    QList<qint64> SelectedRows() const;
    // Store row of the current grid row; 0 when there is none.
    qint64 CurrentStoreRow() const;

Q_SIGNALS:
    void HeadClick(int column);
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void GridMouseMove();
    void GridDoubleClick(qint64 storeRow);
    // The copy key (Ctrl+C): the selected rows are to go to the clipboard.
    void CopyRows();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int measureColumn(int column) const;

    FileGridModel *model_;
    RowDividerDelegate *delegate_;
    int dividerStyle_ = 0;
};
