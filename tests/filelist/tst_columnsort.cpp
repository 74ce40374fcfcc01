/*
 * Drives the main window through `testsupport::ListWindow` to test sorting by column header. It
 * lists a temporary folder whose names, times and sizes give a different order for each column. It
 * checks the header captions with their "<" or ">" mark, the grid order and the sort state in
 * `st`. It uses `platform::SetYieldHook` to run code while a header sort yields. That way it
 * checks the status text, the locked controls, key handling, closing mid-sort, scroll position,
 * and that the chosen order carries over to the next listing.
 */
#include "FileListTestMain.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "platform/EventYield.h"

#include "support/ListWindow.h"
#include "tree/DirTree.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The base time makes every modification time fixed, so the date order does not depend on the
// clock.
constexpr qint64 kBaseTime = 1'600'000'000;

// A negative size creates a folder; otherwise it creates a file of exactly `size` bytes. Both
// access and modification times are set to `kBaseTime` plus `minutes` × 60, so `minutes` 5 gives
// 1'600'000'300.
void makeEntry(const QString &path, qint64 size, int minutes)
{
    if (size < 0) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        QVERIFY(f.resize(size));
    }
    const timespec t{time_t(kBaseTime + minutes * 60), 0};
    const timespec times[2] = {t, t};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct Window : testsupport::ListWindow
{
    // The constructor shows the sort mark the way start-up does, so the captions start as "< file
    // name".
    Window() : ListWindow(DirsToo | Hidden)
    {
        // As at start-up: the name header carries the mark.
        GridShowSort(f.st, *f.FileGrid, st.iSortCol, st.iSortOrder);
        f.show();
    }
    // A click on the header as the user makes it.
    void clickHeader(int column)
    {
        QHeaderView *h = f.FileGrid->horizontalHeader();
        // The click lands in the middle of the section, in viewport coordinates, so it hits the
        // intended column whatever the widths are.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                        h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // A key as the user presses it: to the focused control, else to the window.
    void pressKey(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        // This falls back to the window when the focus is elsewhere or missing, so a key always
        // reaches this window.
        if (!target || target->window() != &f)
            target = &f;
        QTest::keyClick(target, key);
    }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < 3; ++i)
            out << f.FileGrid->model()->headerData(i, Qt::Horizontal).toString();
        return out;
    }
    // Column 0 holds the name text; folder rows show it with a leading space.
    QStringList gridNames() const
    {
        QStringList out;
        const QAbstractItemModel *m = f.FileGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
};

// What precedes a header click in the key cases.
enum Before { Nothing, Esc, MarkOnly };

} // namespace

class TestColumnSort : public QObject
{
    Q_OBJECT

    // Names, times (minutes) and sizes chosen so that each column gives another order.
    QTemporaryDir dir_;
    QTemporaryDir other_;
    // The trailing "/" matches the form `list` is given and the start of the status summary.
    QString folder() const { return dir_.path() + u'/'; }

private Q_SLOTS:
    // Names ascending: adir, Zdir (case ignored), A, b, c9, c10 (numeric). Minutes: Zdir 1, c9 2,
    // A 3, c10 4, adir 5, b 6. Sizes in bytes: A 100, b 2048, c9 10240, c10 1 MiB. The other
    // folder's times order it x, z, y.
    void initTestCase()
    {
        QVERIFY(dir_.isValid() && other_.isValid());
        makeEntry(dir_.filePath("adir"), -1, 5);
        makeEntry(dir_.filePath("Zdir"), -1, 1);
        makeEntry(dir_.filePath("A.txt"), 100, 3);
        makeEntry(dir_.filePath("b.txt"), 2048, 6);
        makeEntry(dir_.filePath("c9.txt"), 10240, 2);
        makeEntry(dir_.filePath("c10.txt"), 1024 * 1024, 4);
        makeEntry(other_.filePath("x.txt"), 1, 30);
        makeEntry(other_.filePath("y.txt"), 1, 10);
        makeEntry(other_.filePath("z.txt"), 1, 20);
    }

    // `col` is the stored column, one above the clicked view column. `sortOrder` is 0 for
    // ascending and 1 for descending, and `type` is 9 for name, 4 for date and 11 for size. A
    // first click on the column already sorted ascending turns it descending; a click on a new
    // column starts ascending.
    void headerClicks_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<int>("type");
        const QStringList byName{" adir", " Zdir", "A.txt", "b.txt", "c9.txt", "c10.txt"};
        const QStringList byDate{" Zdir", "c9.txt", "A.txt", "c10.txt", " adir", "b.txt"};
        QStringList byNameDesc = byName, byDateDesc = byDate;
        std::reverse(byNameDesc.begin(), byNameDesc.end());
        std::reverse(byDateDesc.begin(), byDateDesc.end());
        const QStringList nameAsc{"< file name", "last modified", "size(KB)"};
        const QStringList dateAsc{"file name", "< last modified", "size(KB)"};
        const QStringList dateDesc{"file name", "> last modified", "size(KB)"};

        QTest::newRow("start") << QList<int>{} << nameAsc << byName << 1 << 0 << 9;
        QTest::newRow("name header first click: descending")
            << QList<int>{0} << QStringList{"> file name", "last modified", "size(KB)"}
            << byNameDesc << 1 << 1 << 9;
        QTest::newRow("date header: ascending")
            << QList<int>{1} << dateAsc << byDate << 2 << 0 << 4;
        QTest::newRow("date header twice: descending")
            << QList<int>{1, 1} << dateDesc << byDateDesc << 2 << 1 << 4;
        QTest::newRow("date header three times: ascending again")
            << QList<int>{1, 1, 1} << dateAsc << byDate << 2 << 0 << 4;
        QTest::newRow("name after date descending: ascending by name")
            << QList<int>{1, 1, 0} << nameAsc << byName << 1 << 0 << 9;
        // The order list is left empty because `sizesByBytes` checks the size order.
        QTest::newRow("size header")
            << QList<int>{2} << QStringList{"file name", "last modified", "< size(KB)"}
            << QStringList{} << 3 << 0 << 11;
    }

    void headerClicks()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, order);
        QFETCH(int, col);
        QFETCH(int, sortOrder);
        QFETCH(int, type);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.list(folder());
        for (int c : clicks)
            w.clickHeader(c);
        QCOMPARE(w.captions(), captions);
        // An empty `order` skips the grid check.
        if (!order.isEmpty())
            QCOMPARE(w.gridNames(), order);
        QCOMPARE(w.st.iSortCol, col);
        QCOMPARE(w.st.iSortOrder, sortOrder);
        QCOMPARE(w.st.iSortType, type);
    }

    // Sizes compare by bytes, not by their text ("1,024.00" before "10.00" as text).
    void sizesByBytes()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.list(folder());
        w.clickHeader(2);
        QStringList names = w.gridNames();
        // Folder rows carry no byte size and come before the files in ascending size order.
        QVERIFY(names.at(0).startsWith(u' ') && names.at(1).startsWith(u' '));
        QCOMPARE(names.mid(2), (QStringList{"A.txt", "b.txt", "c9.txt", "c10.txt"}));
        // 1 MiB shows as 1,024.00 KB, with en_US grouping. As text it would sort before 10.00, so
        // the order is by bytes.
        QCOMPARE(w.f.FileGrid->model()->index(5, 2).data().toString(), QStringLiteral("1,024.00"));
        w.clickHeader(2);
        names = w.gridNames();
        QCOMPARE(names.mid(0, 4), (QStringList{"c10.txt", "c9.txt", "b.txt", "A.txt"}));
        QVERIFY(names.at(4).startsWith(u' ') && names.at(5).startsWith(u' '));
        QCOMPARE(w.st.iSortOrder, 1);
    }

    void emptyListClickChangesNothing()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        // The pattern matches nothing, so the list has zero rows. The clicks must then leave the
        // start state unchanged.
        w.f.txtPattern->setText(QStringLiteral("*.none"));
        w.list(folder());
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(0));
        w.clickHeader(1);
        w.clickHeader(0);
        QCOMPARE(w.st.iSortCol, 1);
        QCOMPARE(w.st.iSortOrder, 0);
        QCOMPARE(w.st.iSortType, 9);
        QCOMPARE(w.captions(), (QStringList{"< file name", "last modified", "size(KB)"}));
    }

    // A header click sorts off the window's thread: meanwhile the status says
    // so and the window is locked as during a refresh; then the text from
    // before comes back, and the columns in view stay in view.
    void headerSortServesEvents()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.list(folder());
        const QString summary = w.st.strStatus;
        QVERIFY(summary.startsWith(folder()));
        // A 4000-pixel name column makes the grid scroll horizontally, so the test can check that
        // the scroll position survives the sort.
        w.f.FileGrid->setColumnWidth(0, 4000);
        QScrollBar *bar = w.f.FileGrid->horizontalScrollBar();
        // `QTRY_VERIFY` is used because the scroll range is only updated after the layout has run.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        bool saw = false;
        // The hook runs whenever the sort yields to events. It checks the locked state once, at
        // the first yield that shows the 6-row sorting status.
        platform::SetYieldHook([&] {
            if (saw || w.st.strStatus != QStringLiteral("Sorting 6 Rows..."))
                return;
            saw = true;
            QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
            QVERIFY(w.st.bBusy);
            QVERIFY(!w.f.FileGrid->isEnabled());
            QVERIFY(!w.f.TreeViewDirs->isEnabled());
            QVERIFY(!w.f.txtPattern->isEnabled());
        });
        // `FileGrid_HeadClick` is called directly rather than through a mouse click, so the sort
        // runs inside this call and the hook fires during it. Column 1 here is the date column.
        FileGrid_HeadClick(w.f.List(), 1);
        // The hook is cleared so it cannot fire in later tests while its captured locals are gone.
        platform::SetYieldHook({});
        QVERIFY(saw);
        QCOMPARE(w.gridNames(),
                 (QStringList{" Zdir", "c9.txt", "A.txt", "c10.txt", " adir", "b.txt"}));
        QCOMPARE(w.captions(), (QStringList{"file name", "< last modified", "size(KB)"}));
        QCOMPARE(w.st.strStatus, summary);
        QCOMPARE(w.f.StatusBarText(), summary);
        QVERIFY(!w.st.bBusy);
        QVERIFY(w.f.FileGrid->isEnabled());
        QCOMPARE(bar->value(), scrolled);
    }

    // Keys pressed while a header click sorts act on the status text that
    // comes back as they would have acted on it without the sort: Esc adds
    // the suffix, any other key takes it away; with no key the text is the
    // one from before, with or without the suffix (the mark set by an Esc
    // that stopped a scan is not shown in its summary, and stays so).
    void keysDuringHeaderSort_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("keyMeanwhile");
        QTest::addColumn<bool>("suffixAfter");
        QTest::addColumn<bool>("markAfter");
        QTest::newRow("Esc before, another key meanwhile")
            << int(Esc) << int(Qt::Key_Shift) << false << false;
        QTest::newRow("Esc meanwhile") << int(Nothing) << int(Qt::Key_Escape) << true << true;
        QTest::newRow("Esc before and meanwhile")
            << int(Esc) << int(Qt::Key_Escape) << true << true;
        QTest::newRow("Esc before, no key") << int(Esc) << 0 << true << true;
        QTest::newRow("mark without its text, no key") << int(MarkOnly) << 0 << false << true;
        QTest::newRow("no key") << int(Nothing) << 0 << false << false;
    }
    void keysDuringHeaderSort()
    {
        QFETCH(int, before);
        QFETCH(int, keyMeanwhile);
        QFETCH(bool, suffixAfter);
        QFETCH(bool, markAfter);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.list(folder());
        const QString summary = w.st.strStatus;
        const QString suffix = QStringLiteral(" (directory tree will not be saved on exit)");
        // Esc after a listing appends the suffix to the summary at once.
        if (before == Esc) {
            w.pressKey(Qt::Key_Escape);
            QCOMPARE(w.st.strStatus, summary + suffix);
        } else if (before == MarkOnly) {
            // `MarkOnly` sets the mark but not the text, so the summary shown later must stay
            // without the suffix.
            w.st.bNoTreeSave = true;
        }
        bool saw = false;
        platform::SetYieldHook([&] {
            if (saw || w.st.strStatus != QStringLiteral("Sorting 6 Rows..."))
                return;
            saw = true;
            // 0 means no key; otherwise the key goes in while the status shows the sorting text.
            if (keyMeanwhile)
                w.pressKey(Qt::Key(keyMeanwhile));
        });
        FileGrid_HeadClick(w.f.List(), 1);
        platform::SetYieldHook({});
        QVERIFY(saw);
        // The outcome is decided by the key pressed last: Esc gives the suffix, Shift removes it,
        // and with no key the state from before the sort comes back.
        QCOMPARE(w.st.strStatus, suffixAfter ? summary + suffix : summary);
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        QCOMPARE(w.st.bNoTreeSave, markAfter);
    }

    // Closing the window during a header sort: the rows keep their order and
    // the marks stay.
    void closeDuringHeaderSort()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.list(folder());
        const QStringList before = w.gridNames();
        bool saw = false;
        platform::SetYieldHook([&] {
            // Setting `bQuit` and clearing `bGoOn` at the first yield ends the sort early. The
            // rows, the stored column and the captions must then stay as they were.
            if (!saw && w.st.strStatus.startsWith(QStringLiteral("Sorting "))) {
                saw = true;
                w.st.bQuit = true;
                w.st.bGoOn = false;
            }
        });
        FileGrid_HeadClick(w.f.List(), 1);
        platform::SetYieldHook({});
        QVERIFY(saw);
        QCOMPARE(w.gridNames(), before);
        QCOMPARE(w.st.iSortCol, 1);
        QCOMPARE(w.captions(), (QStringList{"< file name", "last modified", "size(KB)"}));
    }

    // The chosen order holds for the next folder listed.
    void nextFolderSameOrder()
    {
        // Two clicks on the date header leave descending date order. The other folder then lists x
        // (30), z (20), y (10), and a click on the name header sorts it ascending by name.
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.list(folder());
        w.clickHeader(1);
        w.clickHeader(1);
        w.list(other_.path() + u'/');
        QCOMPARE(w.gridNames(), (QStringList{"x.txt", "z.txt", "y.txt"}));
        QCOMPARE(w.captions(), (QStringList{"file name", "> last modified", "size(KB)"}));
        w.clickHeader(0);
        QCOMPARE(w.gridNames(), (QStringList{"x.txt", "y.txt", "z.txt"}));
    }
};

FILELIST_TEST_MAIN(TestColumnSort)
#include "tst_columnsort.moc"
