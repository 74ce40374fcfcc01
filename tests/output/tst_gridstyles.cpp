/*
 * Tests the grid style buttons on the second toolbar. Each of the four keys sets FileGrid's
 * alternating-row and row-divider settings, which are checked through its getters and in the
 * pixels of the painted viewport. Window builds and shows a real frmLystrand on a temporary folder
 * of four empty files. clickStyle presses the toolbar button for a key, hasYellow looks for the
 * alternate row colour, and dividerBelowFirstRow looks for a black line under the first row. Each
 * slot waits until the window is exposed before it compares painting.
 */
#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "output/GridStyles.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

struct Window
{
    ProgramState st;
    frmLystrand f{st};
    // Show-files is set in the state and in the checkbox with its signals blocked, so the grid is
    // filled only by the FillFileGrid call below.
    explicit Window(const QString &folder)
    {
        st.bShowFiles = true;
        const QSignalBlocker block(f.chkShowFiles);
        f.chkShowFiles->setChecked(true);
        f.show();
        st.strCurDir = folder;
        FillFileGrid(f.List(), folder);
    }
    void clickStyle(const char *key)
    {
        QAction *a = f.StyleAction(QString::fromLatin1(key));
        QVERIFY(a);
        // The click goes to the action's toolbar button, as a user's would, not to the action
        // directly.
        QWidget *button = f.Toolbar2->widgetForAction(a);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QImage picture() const { return f.FileGrid->viewport()->grab().toImage(); }
    bool hasYellow() const
    {
        const QImage img = picture();
        // Looks for an exact pixel match with the alternate row colour; a single matching pixel is
        // enough.
        const QRgb yellow = FileGrid::AlternateRowColor().rgb();
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) == yellow)
                    return true;
            }
        }
        return false;
    }
    // A point on the lower edge of the first row, left of any text.
    bool dividerBelowFirstRow() const
    {
        // The cell in column 1 of row 0.
        const QRect cell = f.FileGrid->visualRect(f.FileGrid->model()->index(0, 1));
        const QImage img = picture();
        return img.pixelColor(cell.left() + 1, cell.bottom()) == QColor(Qt::black);
    }
};

} // namespace

class TestGridStyles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_; // four files: rows in both colours
    QString folder() const { return dir_.path() + u'/'; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            QFile f(dir_.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    void startsInTwoColourStyle()
    {
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        // The default is alternating rows on and no divider.
        QVERIFY(w.f.FileGrid->AlternatingRowStyle());
        QCOMPARE(w.f.FileGrid->RowDividerStyle(), 0);
        QVERIFY(w.hasYellow());
        QVERIFY(!w.dividerBelowFirstRow());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("alternating");
        QTest::addColumn<int>("divider");
        // no sets neither, c sets two colours, sw sets the divider only, and co sets both.
        QTest::newRow("no") << "no"
                            << "Simple style" << false << 0;
        QTest::newRow("c") << "c"
                           << "Two colour style" << true << 0;
        QTest::newRow("sw") << "sw"
                            << "Simple style / Grid" << false << 1;
        QTest::newRow("co") << "co"
                            << "Two colour style / Grid" << true << 1;
    }

    void buttons()
    {
        QFETCH(QString, key);
        QFETCH(QString, tooltip);
        QFETCH(bool, alternating);
        QFETCH(int, divider);
        // From the opposite of each setting, so that every button has to change both.
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.f.FileGrid->SetAlternatingRowStyle(!alternating);
        w.f.FileGrid->SetRowDividerStyle(1 - divider);
        QCOMPARE(w.f.StyleAction(key)->toolTip(), tooltip);
        w.clickStyle(qPrintable(key));
        QCOMPARE(w.f.FileGrid->AlternatingRowStyle(), alternating);
        QCOMPARE(w.f.FileGrid->RowDividerStyle(), divider);
        QCOMPARE(w.hasYellow(), alternating);
        QCOMPARE(w.dividerBelowFirstRow(), divider == 1);
    }

    void sameButtonTwice()
    {
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.clickStyle("sw");
        const QImage once = w.picture();
        // A second click on the same button keeps the style instead of toggling it, and repaints
        // the grid identically.
        w.clickStyle("sw");
        QVERIFY(!w.f.FileGrid->AlternatingRowStyle());
        QCOMPARE(w.f.FileGrid->RowDividerStyle(), 1);
        QCOMPARE(w.picture(), once);
    }

    void simpleAfterTwoColourGrid()
    {
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.clickStyle("co");
        QVERIFY(w.hasYellow() && w.dividerBelowFirstRow());
        w.clickStyle("no");
        QVERIFY(!w.f.FileGrid->AlternatingRowStyle());
        QCOMPARE(w.f.FileGrid->RowDividerStyle(), 0);
        QVERIFY(!w.hasYellow());
        QVERIFY(!w.dividerBelowFirstRow());
    }

    // A style change leaves the rows and the selection as they were.
    void rowsAndSelectionKept()
    {
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.f.FileGrid->selectRow(2);
        const QList<qint64> selected = w.f.FileGrid->SelectedRows();
        w.clickStyle("co");
        QCOMPARE(w.f.FileGrid->SelectedRows(), selected);
        QCOMPARE(w.f.FileGrid->model()->rowCount(), 4);
        // A key the bar does not know changes nothing.
        ApplyGridStyle(*w.f.FileGrid, QStringLiteral("CO"));
        QVERIFY(w.f.FileGrid->AlternatingRowStyle());
        QCOMPARE(w.f.FileGrid->RowDividerStyle(), 1);
    }
};

QTEST_MAIN(TestGridStyles)
#include "tst_gridstyles.moc"
