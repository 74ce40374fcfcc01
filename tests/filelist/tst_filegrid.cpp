/*
 * Tests `FileGridModel`, a read-only model over a `FileRowStore` that shows a store change only
 * after `Rebind`. It also tests `FileGrid`, the view that holds the store. A shared `fill` puts
 * one file, one folder row and one file in a subfolder into a store. The tests read cells,
 * captions and alignment, then check the view settings, the alternating and divider styles by
 * pixel samples, the signals for header clicks, keys, double clicks and mouse moves, and the
 * column auto-size.
 */
#include "FileListTestMain.h"

#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileRowStore.h"
#include "platform/Regional.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Rows are 1-based and the name lengths are passed explicitly: "report.txt" is 10 bytes, "Sub" 3,
// and the long name 39. A size of 1536 bytes is shown as 1.50 KB, and 1048576 bytes as 1,024.00.
void fill(FileRowStore &s)
{
    s.Clear();
    s.ReDim(1, 0, 1, 0);
    const std::uint32_t root = s.AddFolder("");
    const std::uint32_t sub = s.AddFolder("Sub/");
    s.ReDim(1, 3, 1, 3);
    s.SetFileRow(1, root, "report.txt", 10, 1536, 1'700'000'000);
    s.SetFolderRow(2, root, "Sub", 3, 1'700'000'000);
    s.SetFileRow(3, sub, "a-rather-long-file-name-in-a-folder.txt", 39, 1048576, 1'600'000'000);
}
} // namespace

class TestFileGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelReadsTheStoreInPlace()
    {
        FileRowStore store;
        FileGridModel model(&store);
        // The tester checks the model's consistency at every change, including the row count that
        // goes from 0 to 3 on `Rebind`.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        fill(store);
        // The store was filled after the model was built, so the rows appear only after `Rebind`.
        model.Rebind();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("report.txt"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("1.50"));
        // A folder row shows its name with a leading space and "Directory" in place of a size.
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral(" Sub"));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("Directory"));
        // A file in a subfolder shows its relative path, built from its folder "Sub/" and its
        // name.
        QCOMPARE(model.index(2, 0).data().toString(),
                 QStringLiteral("Sub/a-rather-long-file-name-in-a-folder.txt"));
        QCOMPARE(model.index(0, 1).data().toString(),
                 platform::DateTimeText(QDateTime::fromSecsSinceEpoch(1'700'000'000)));
        QVERIFY(model.index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

        // Read-only.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
        // The refused edit leaves the store's cell unchanged.
        QCOMPARE(store.NameCell(1), QStringLiteral("report.txt"));

        // Captions are written by the column sort.
        QSignalSpy headerSpy(&model, &QAbstractItemModel::headerDataChanged);
        model.SetHeaderCaption(1, QStringLiteral("< last modified"));
        QCOMPARE(headerSpy.count(), 1);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("< last modified"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString());

        // A re-sort shows through a rebind.
        store.Sort(1, 3, 3, 1, 11);
        model.Rebind();
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("1,024.00"));
        store.Clear();
        store.ReDim(1, 0, 1, 0);
        model.Rebind();
        QCOMPARE(model.rowCount(), 0);
    }

    void gridSettingsAndStyles()
    {
        FileRowStore store;
        fill(store);
        FileGrid grid;
        grid.SetStore(&store);
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!grid.horizontalHeader()->sectionsMovable());
        QVERIFY(grid.verticalHeader()->isVisible());

        // Start: two colours, no lines.
        QVERIFY(grid.AlternatingRowStyle());
        QCOMPARE(grid.RowDividerStyle(), 0);
        QCOMPARE(grid.palette().color(QPalette::AlternateBase), QColor(254, 255, 193));

        // `pixelBelowRow` samples the bottom edge of a row's cell, where a divider line is drawn.
        // `pixelInRow` samples just inside the right edge, away from the text.
        auto pixelBelowRow = [&](int row) {
            const QRect r = grid.visualRect(grid.model()->index(row, 0));
            return grid.viewport()->grab().toImage().pixelColor(r.center().x(), r.bottom());
        };
        auto pixelInRow = [&](int row) {
            const QRect r = grid.visualRect(grid.model()->index(row, 0));
            return grid.viewport()->grab().toImage().pixelColor(r.right() - 2, r.center().y());
        };
        // The second row, view row 1, carries the alternate colour at start.
        QCOMPARE(pixelInRow(1), QColor(254, 255, 193));
        QVERIFY(pixelInRow(0) != QColor(254, 255, 193));
        QVERIFY(pixelBelowRow(0) != QColor(Qt::black));

        grid.SetRowDividerStyle(1);
        QCOMPARE(grid.RowDividerStyle(), 1);
        // With style 1, a black line lies under each row.
        QCOMPARE(pixelBelowRow(0), QColor(Qt::black));

        // "Simple style" after "Two colour style / Grid": neither colours nor lines.
        grid.SetAlternatingRowStyle(false);
        grid.SetRowDividerStyle(0);
        QVERIFY(!grid.AlternatingRowStyle());
        QVERIFY(pixelInRow(1) != QColor(254, 255, 193));
        QVERIFY(pixelBelowRow(0) != QColor(Qt::black));
    }

    void signalsAndSelection()
    {
        FileRowStore store;
        fill(store);
        FileGrid grid;
        grid.SetStore(&store);
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QSignalSpy head(&grid, &FileGrid::HeadClick);
        const QHeaderView *h = grid.horizontalHeader();
        // The click is 5 pixels into the size section, so `HeadClick` must report column 2.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
        QCOMPARE(head.count(), 1);
        QCOMPARE(head.at(0).at(0).toInt(), 2);

        QSignalSpy keys(&grid, &FileGrid::KeyDown);
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(!keys.isEmpty()); // the Shift key itself may come first
        QCOMPARE(keys.last().at(0).toInt(), int(Qt::Key_Down));
        QCOMPARE(keys.last().at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
        // The view rows 0 and 1 are store rows 1 and 2, which is why the current store row is 2
        // after Shift+Down.
        QCOMPARE(grid.CurrentStoreRow(), 2); // the view still handled the key
        QCOMPARE(grid.SelectedRows(), (QList<qint64>{1, 2}));

        QSignalSpy dbl(&grid, &FileGrid::GridDoubleClick);
        const QPoint p = grid.visualRect(grid.model()->index(2, 0)).center();
        // The single click comes before the double click, just as the user would make them;
        // exactly one `GridDoubleClick` must follow, carrying store row 3.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(dbl.at(0).at(0).toLongLong(), 3);
        QCOMPARE(store.NameCell(3), QStringLiteral("Sub/a-rather-long-file-name-in-a-folder.txt"));

        QSignalSpy moves(&grid, &FileGrid::GridMouseMove);
        QTest::mouseMove(grid.viewport(), p + QPoint(3, 0));
        // `QTRY_VERIFY` is used because the move signal may arrive only after events are
        // processed.
        QTRY_VERIFY(moves.count() >= 1);
    }

    void autoSizeFitsTheWidestTexts()
    {
        FileRowStore store;
        fill(store);
        FileGrid grid;
        grid.SetStore(&store);
        // The grid is never shown here; the widths come from font metrics alone.
        grid.AutoSizeColumns();
        const QFontMetrics fm(grid.font());
        QVERIFY(grid.columnWidth(0) >= fm.horizontalAdvance(QStringLiteral(
                                           "Sub/a-rather-long-file-name-in-a-folder.txt")));
        QVERIFY(grid.columnWidth(2) >= fm.horizontalAdvance(QStringLiteral("Directory")));
        QVERIFY(grid.columnWidth(1) >=
                fm.horizontalAdvance(grid.model()->index(0, 1).data().toString()));
        // Never narrower than the header.
        grid.GridModel()->SetHeaderCaption(2, QStringLiteral("> a long caption for the sizes"));
        grid.AutoSizeColumns();
        QVERIFY(grid.columnWidth(2) >=
                fm.horizontalAdvance(QStringLiteral("> a long caption for the sizes")));
    }
};

FILELIST_TEST_MAIN(TestFileGrid)
#include "tst_filegrid.moc"
