#include "filelist/FileGrid.h"

#include "filelist/ColumnFit.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileRowStore.h"
#include "filelist/TextContrast.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

class RowDividerDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int style = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The two-colour rows lie on a fixed pale yellow whatever the theme:
        // their text takes a colour that reads on it (a dark theme's light
        // text does not).
        QStyleOptionViewItem opt(option);
        if (opt.features.testFlag(QStyleOptionViewItem::Alternate) &&
            !opt.state.testFlag(QStyle::State_Selected)) {
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                opt.palette.setColor(
                    group, QPalette::Text,
                    ReadableTextColor(opt.palette.color(group, QPalette::AlternateBase),
                                      opt.palette.color(group, QPalette::Text)));
            }
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (style == 1) {
            painter->save();
            painter->setPen(QPen(Qt::black, 0));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }
};

FileGrid::FileGrid(QWidget *parent)
    : QTableView(parent), model_(new FileGridModel(nullptr, this)),
      delegate_(new RowDividerDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are chosen, so Tab has no cell to go to: it leaves the grid
    // for the next control instead of trapping the keyboard in the list.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Record selectors: narrow blank buttons; fixed row heights keep a million
    // rows cheap to lay out.
    verticalHeader()->setVisible(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(14);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { Q_EMIT HeadClick(section); });
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, AlternateRowColor());
    setPalette(pal);
    SetAlternatingRowStyle(true);
    SetRowDividerStyle(0);
}

void FileGrid::SetStore(const FileRowStore *store)
{
    model_->SetStore(store);
}

void FileGrid::Rebind()
{
    // A reset scrolls back to the first column: after a sort the columns the
    // user was looking at stay in view.
    const int x = horizontalScrollBar()->value();
    model_->Rebind();
    updateGeometries();
    horizontalScrollBar()->setValue(x);
}

void FileGrid::SetAlternatingRowStyle(bool on)
{
    setAlternatingRowColors(on);
}

bool FileGrid::AlternatingRowStyle() const
{
    return alternatingRowColors();
}

void FileGrid::SetRowDividerStyle(int style)
{
    dividerStyle_ = style == 1 ? 1 : 0;
    delegate_->style = dividerStyle_;
    viewport()->update();
}

void FileGrid::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT KeyDown(event->key(), event->modifiers());
    // The view's own copy takes one cell; the list copies whole rows.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        Q_EMIT CopyRows();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileGrid::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT GridMouseMove();
    QTableView::mouseMoveEvent(event);
}

void FileGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Only a double click on a row opens it; the blank area below the rows
    // opens nothing.
    if (indexAt(event->position().toPoint()).isValid())
        Q_EMIT GridDoubleClick(CurrentStoreRow());
}

qint64 FileGrid::CurrentStoreRow() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? qint64(cur.row()) + 1 : 0;
}

QList<qint64> FileGrid::SelectedRows() const
{
    QList<qint64> rows;
    if (!selectionModel())
        return rows;
    // Ranges, not indexes: selecting all of a million rows stays cheap.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange &r : selectionModel()->selection())
        ranges.emplace_back(r.top(), r.bottom());
    std::sort(ranges.begin(), ranges.end());
    int next = 0;
    for (const auto &[top, bottom] : ranges) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            rows.append(qint64(row) + 1);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

int FileGrid::measureColumn(int column) const
{
    const FileRowStore *store = model_->Store();
    const qint64 n = model_->rowCount();
    const int widest = store && n > 0 ? WidestCellWidth(*store, n, column, fontMetrics()) : 0;
    // Room for the cell's text margins, as the view's own size hint allows.
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    const int header = horizontalHeader()->sectionSizeHint(column);
    return std::max(widest + margin, header);
}

void FileGrid::AutoSizeColumns()
{
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnWidth(c, measureColumn(c));
}
