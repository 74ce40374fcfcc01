/*
 * Checks the folder listing refresh, FillFileGrid, as the window runs it: the rows and total it
 * stores in ProgramState, the summary it writes to the status bar or caption, the controls it
 * locks while it works and the focus it leaves on the grid. Each case builds a fresh Window, sets
 * strCurDir and calls FillFileGrid, which returns only when the refresh is over. A hook set with
 * platform::SetYieldHook runs at each point where the refresh serves events, so a key, a second
 * refresh or a quit can be injected mid-work and the state checked there; cleanup removes the hook
 * after every case. The last case drives the same refresh through ListControls with plain widgets
 * and a StatusRecorder instead of the window.
 */
#include "FileListTestMain.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "platform/EventYield.h"
#include "support/TestSupport.h"
#include "tree/DirTree.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <functional>

namespace {

// Sets the length with resize rather than writing data, so each file has an exact byte size; a
// failed open or resize records a test failure and returns from this helper.
void makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QVERIFY(f.resize(size));
}

// A fresh program state and window per case, shown so that focus and clicks
// behave as for the user.
struct Window
{
    ProgramState st;
    // Declared after st because the window is built on it: members are constructed in declaration
    // order, so st exists before f uses it.
    frmLystrand f{st};
    explicit Window(bool files = true, bool dirs = false)
    {
        st.bShowFiles = files;
        st.bShowDirs = dirs;
        // The boxes are set to match st with their signals blocked, so their handlers do not run;
        // a click on them lists the folder again, as optionsWithFolder shows.
        const QSignalBlocker b1(f.chkShowFiles), b2(f.chkShowDirs);
        f.chkShowFiles->setChecked(files);
        f.chkShowDirs->setChecked(dirs);
        f.show();
    }
    int gridRows() const { return f.FileGrid->model()->rowCount(); }
    QStringList names() const
    {
        QStringList out;
        // Reads the name cells of rows 1 to UpperBound(1) in store order; an empty store has an
        // upper bound of 0 and gives an empty list.
        for (qint64 r = 1; r <= st.DBArr.UpperBound(1); ++r)
            out << st.DBArr.NameCell(r);
        return out;
    }
};

// A key as the user presses it: to the focused control, else to the window.
void pressKey(frmLystrand &f, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    // A key sent to a widget of another window, or to no widget, would not reach this form, so it
    // then goes to the form itself.
    if (!target || target->window() != &f)
        target = &f;
    QTest::keyClick(target, key);
}

// Runs `action` once, at the n-th yield of the work that follows.
void atYield(int n, std::function<void()> action)
{
    // The count lives in a shared_ptr because the hook holds its own copy of the lambda, and every
    // call must bump the same counter. The hook stays set after the action: with n = 60, calls 61
    // onward only count.
    auto calls = std::make_shared<int>(0);
    platform::SetYieldHook([calls, n, action = std::move(action)] {
        if (++*calls == n)
            action();
    });
}

// The seven controls a refresh locks. The output toolbar counts by its
// buttons: the toolbar itself holds the style bar, which stays usable.
QList<QWidget *> lockedControls(const frmLystrand &f)
{
    QList<QWidget *> out{f.chkShowDirs, f.chkShowFiles, f.chkSubDirs, f.txtPattern, f.TreeViewDirs};
    for (QAction *a : f.Toolbar1->actions()) {
        // Only actions carrying data are taken as output buttons; the toolbar's other actions are
        // left out.
        if (!a->data().toString().isEmpty())
            out << f.Toolbar1->widgetForAction(a);
    }
    out << f.FileGrid;
    return out;
}

void verifyLocked(const frmLystrand &f, bool locked)
{
    for (QWidget *c : lockedControls(f)) {
        QVERIFY(c);
        QVERIFY2(c->isEnabled() != locked, qPrintable(c->objectName() + c->accessibleName()));
    }
}

// Where a refresh without the window shows its status.
struct StatusRecorder : StatusOutput
{
    QStringList captions, bar;
    void SetCaption(const QString &text) override { captions << text; }
    void SetStatusBarText(const QString &text) override { bar << text; }
};

} // namespace

class TestListRefresh : public QObject
{
    Q_OBJECT

    // a.txt 1.5 KB, b.log 0.5 KB, big.bin 2560 KB, sub/c.txt 2 KB, sub/d.log 0 KB
    QTemporaryDir dir_;
    QTemporaryDir many_; // 200 files of 1 KB each
    // The folder paths end in '/', as strCurDir does; each expected summary is this path followed
    // directly by the pattern.
    QString folder() const { return dir_.path() + u'/'; }
    QString manyFolder() const { return many_.path() + u'/'; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid() && many_.isValid());
        makeFile(dir_.filePath("a.txt"), 1536);
        makeFile(dir_.filePath("b.log"), 512);
        // The three top-level files total 1.5 + 0.5 + 2560 = 2562 KB; that is over 1024 KB, so a
        // summary of *.* shows 2562 / 1024 ≈ 2.5 MB.
        makeFile(dir_.filePath("big.bin"), 2560 * 1024);
        QVERIFY(QDir(dir_.path()).mkpath("sub"));
        makeFile(dir_.filePath("sub/c.txt"), 2048);
        makeFile(dir_.filePath("sub/d.log"), 0);
        // Created in descending order, so that a sorted list is not the creation order.
        for (int i = 200; i >= 1; --i)
            makeFile(many_.filePath(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'))),
                     1024);
    }

    // Runs after every case: a hook left set would still capture that case's destroyed Window and
    // run during the next case's refresh.
    void cleanup() { platform::SetYieldHook({}); }

    void summary_data()
    {
        QTest::addColumn<bool>("dirs");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("subDirs");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("rows");
        QTest::newRow("files, total in MB") << false << true << false << "*.*"
                                            << "*.* (3 Rows/2.5 MB)" << 3;
        QTest::newRow("one row") << false << true << false << "*.txt"
                                 << "*.txt (1 Row/1.5 KB)" << 1;
        // With subfolders, *.txt finds a.txt and sub/c.txt: 1.5 + 2 = 3.5 KB.
        QTest::newRow("subfolders") << false << true << true << "*.txt"
                                    << "*.txt +subdirs (2 Rows/3.5 KB)" << 2;
        QTest::newRow("folders add no size") << true << false << false << "*.*"
                                             << "*.* (1 Row/0.0 KB)" << 1;
        // The folder sub does not match *.log, so only b.log and sub/d.log are listed: 0.5 + 0 =
        // 0.5 KB.
        QTest::newRow("folders and files, subfolders") << true << true << true << "*.log"
                                                       << "*.log +subdirs (2 Rows/0.5 KB)" << 2;
        QTest::newRow("nothing matches") << true << true << false << "*.none"
                                         << "*.none (0 Rows/0.0 KB)" << 0;
        QTest::newRow("both options off") << false << false << false << "*.*"
                                          << "*.* (0 Rows/0.0 KB)" << 0;
    }

    void summary()
    {
        QFETCH(bool, dirs);
        QFETCH(bool, files);
        QFETCH(bool, subDirs);
        QFETCH(QString, pattern);
        QFETCH(QString, tail);
        QFETCH(int, rows);
        // The constructor takes files before dirs, the reverse of the data columns.
        Window w(files, dirs);
        w.st.bSubDirs = subDirs;
        w.f.txtPattern->setText(pattern);
        w.st.strCurDir = folder();
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QCOMPARE(w.st.strStatus, folder() + tail);
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        // With the window not minimised the summary goes to the status bar and the title holds the
        // fixed caption.
        QCOMPARE(w.f.windowTitle(), QStringLiteral("Lystrand@Korvenix"));
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(rows));
        QCOMPARE(w.gridRows(), rows);
        // A finished refresh clears bBusy and leaves bGoOn set.
        QVERIFY(!w.st.bBusy);
        QVERIFY(w.st.bGoOn);
    }

    // A folder removed since it was chosen lists empty, without a message.
    void missingFolder()
    {
        testsupport::MsgBoxRecorder boxes;
        Window w;
        w.st.strCurDir = folder() + "gone/";
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QCOMPARE(w.st.strStatus, folder() + "gone/*.* (0 Rows/0.0 KB)");
        QCOMPARE(w.gridRows(), 0);
        // An empty list of recorded message box texts means no box appeared.
        QCOMPARE(boxes.texts(), QStringList{});
        verifyLocked(w.f, false);
    }

    void minimisedShowsSummaryAsCaption()
    {
        Window w;
        w.f.SetStatusBarText(QStringLiteral("before"));
        // With iWindowState 1 the summary goes to the title instead, and the status bar keeps the
        // text set just before.
        w.st.iWindowState = 1;
        w.st.strCurDir = folder();
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QCOMPARE(w.f.windowTitle(), folder() + "*.* (3 Rows/2.5 MB)");
        QCOMPARE(w.f.StatusBarText(), QStringLiteral("before"));
    }

    // Esc during the scan: the rows found so far are sorted, shown and summed.
    void escAbortsScan()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.st.strCurDir = manyFolder();
        // Esc comes at the 60th yield, during the scan of the 200 files; how many rows exist by
        // then is not fixed, so the check below asks only for more than one and fewer than 200.
        atYield(60, [&w] { pressKey(w.f, Qt::Key_Escape); });
        FillFileGrid(w.f.List(), w.st.strCurDir);
        const qint64 n = w.st.DBArr.UpperBound(1);
        QVERIFY2(n > 1 && n < 200, qPrintable(QString::number(n)));
        // Each file is 1 KB, so n rows total n KB: with 57 rows found the text reads "57 Rows/57.0
        // KB" followed by the abort note.
        QCOMPARE(w.st.strStatus, manyFolder() + QStringLiteral("*.* (%1 Rows/%1.0 KB)").arg(n) +
                                     " !Search aborted!");
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        QStringList expected = w.names();
        // The names are zero-padded, so a case-insensitive text sort is also their numeric order.
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(w.names(), expected);
        QCOMPARE(w.gridRows(), int(n));
        QCOMPARE(w.f.FileGrid->model()->index(0, 0).data().toString(), expected.first());
        // The summary replaced the status text, but the tree stays marked.
        QVERIFY(w.st.bNoTreeSave);
        QVERIFY(!w.st.bBusy);
        verifyLocked(w.f, false);
    }

    // The sort after the scan runs while the window serves events: the status
    // says so and the controls stay locked. An Esc then stops nothing: the
    // list comes out whole and sorted, its summary without an abort.
    void escDuringSortStopsNothing()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.st.strCurDir = manyFolder();
        bool sawSort = false;
        // The hook fires at every yield but acts only once, at the first yield where the status
        // announces the sort of all 200 rows, so the scan is over by then.
        platform::SetYieldHook([&] {
            if (sawSort || w.st.strStatus != QStringLiteral("Sorting 200 Rows..."))
                return;
            sawSort = true;
            QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
            verifyLocked(w.f, true);
            pressKey(w.f, Qt::Key_Escape);
        });
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QVERIFY(sawSort);
        QCOMPARE(w.st.strStatus, manyFolder() + "*.* (200 Rows/200.0 KB)");
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        const QStringList names = w.names();
        QCOMPARE(names.size(), 200);
        // The files were created from f200 down, so these two ends show the rows were sorted.
        QCOMPARE(names.first(), QStringLiteral("f001.txt"));
        QCOMPARE(names.last(), QStringLiteral("f200.txt"));
        QStringList expected = names;
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(w.gridRows(), 200);
        QVERIFY(w.st.bNoTreeSave);
        verifyLocked(w.f, false);
    }

    // The window is being closed while the list is sorted: the refresh ends
    // at once and touches nothing more.
    void quitDuringSort()
    {
        Window w;
        w.st.strCurDir = manyFolder();
        bool sawSort = false;
        platform::SetYieldHook([&] {
            if (!sawSort && w.st.strStatus.startsWith(QStringLiteral("Sorting "))) {
                sawSort = true;
                w.st.bQuit = true;
                w.st.bGoOn = false;
            }
        });
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QVERIFY(sawSort);
        // bBusy stays set, the controls stay locked and the status still shows the sort: the
        // refresh returned before any of its closing steps.
        QVERIFY(w.st.bBusy);
        verifyLocked(w.f, true);
        QCOMPARE(w.st.strStatus, QStringLiteral("Sorting 200 Rows..."));
    }

    void secondRefreshDropped_data()
    {
        // byKey picks how the second refresh is asked for: a direct call to FillFileGrid, or F5 as
        // the user presses it.
        QTest::addColumn<bool>("byKey");
        QTest::newRow("called") << false;
        QTest::newRow("F5 pressed") << true;
    }

    // A refresh asked for while one runs is dropped, not queued.
    void secondRefreshDropped()
    {
        QFETCH(bool, byKey);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.st.strCurDir = manyFolder();
        qint64 before = -1, after = -1;
        bool busyInside = false;
        // At the 30th yield the first scan is still running; the row count read before and after
        // the second request shows whether that request touched the store.
        atYield(30, [&] {
            before = w.st.DBArr.UpperBound(1);
            busyInside = w.st.bBusy;
            if (byKey)
                pressKey(w.f, Qt::Key_F5);
            else
                FillFileGrid(w.f.List(), folder());
            after = w.st.DBArr.UpperBound(1);
        });
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QVERIFY(busyInside);
        QVERIFY(before > 0);
        QCOMPARE(after, before);
        // The first scan went on to the end.
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(200));
        QCOMPARE(w.st.strStatus, manyFolder() + "*.* (200 Rows/200.0 KB)");
    }

    // The window is being closed during the scan: nothing more is touched.
    void quitDuringScan()
    {
        Window w;
        w.st.strCurDir = manyFolder();
        // At the 10th yield, still within the scan of 200 files, bQuit is set and bGoOn cleared.
        atYield(10, [&w] {
            w.st.bQuit = true;
            w.st.bGoOn = false;
        });
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QVERIFY(!w.st.bGoOn);
        QVERIFY(w.st.bBusy);
        verifyLocked(w.f, true);
        // A summary would start with the folder path; its absence shows the refresh stopped before
        // writing one.
        QVERIFY2(!w.st.strStatus.startsWith(manyFolder()), qPrintable(w.st.strStatus));
    }

    void controlsLockedDuringScan()
    {
        Window w;
        // Active, not just exposed: focus only goes to widgets of the active window, and the
        // checks below follow the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.st.strCurDir = folder();
        w.f.txtPattern->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.f.txtPattern));
        bool checked = false;
        atYield(1, [&] {
            checked = true;
            verifyLocked(w.f, true);
            // These controls are outside the locked set and must stay usable during the work.
            QVERIFY(w.f.Toolbar2->isEnabled());
            QVERIFY(w.f.chkAllwOT->isEnabled());
            QVERIFY(w.f.slTransp->isEnabled());
            // The style bar works while the list is being built.
            QTest::mouseClick(w.f.Toolbar2->widgetForAction(w.f.StyleAction("sw")), Qt::LeftButton);
            QCOMPARE(w.f.FileGrid->RowDividerStyle(), 1);
        });
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QVERIFY(checked);
        verifyLocked(w.f, false);
        QVERIFY(w.f.Toolbar2->isEnabled());
        // Focus moves from the pattern box to the grid once the work ends; QTRY_COMPARE waits for
        // focus events still pending.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.f.FileGrid));
    }

    // A click on an option lists the folder again at once.
    void optionsWithFolder()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.st.strCurDir = folder();
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QCOMPARE(w.st.strStatus, folder() + "*.* (3 Rows/2.5 MB)");

        // Showing folders adds the row " sub" (folder rows begin with a space): 4 rows, the total
        // still 2.5 MB since folders add no size.
        QTest::mouseClick(w.f.chkShowDirs, Qt::LeftButton);
        QVERIFY(w.st.bShowDirs);
        QCOMPARE(w.st.strStatus, folder() + "*.* (4 Rows/2.5 MB)");
        QVERIFY(w.names().contains(QStringLiteral(" sub")));

        QTest::mouseClick(w.f.chkShowFiles, Qt::LeftButton);
        QVERIFY(!w.st.bShowFiles);
        QCOMPARE(w.names(), QStringList{QStringLiteral(" sub")});
        QCOMPARE(w.st.strStatus, folder() + "*.* (1 Row/0.0 KB)");

        // Subfolders add nothing here: sub holds only files, and files are off.
        QTest::mouseClick(w.f.chkSubDirs, Qt::LeftButton);
        QVERIFY(w.st.bSubDirs);
        QCOMPARE(w.st.strStatus, folder() + "*.* +subdirs (1 Row/0.0 KB)");

        QTest::mouseClick(w.f.chkShowDirs, Qt::LeftButton);
        QVERIFY(!w.st.bShowDirs);
        QCOMPARE(w.st.strStatus, folder() + "*.* +subdirs (0 Rows/0.0 KB)");
        QCOMPARE(w.gridRows(), 0);
    }

    // Before any folder is chosen an option is only recorded.
    void optionsWithoutFolder()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        {
            // The box is checked with its signals blocked and st set by hand, so subfolders start
            // on without any listing.
            const QSignalBlocker block(w.f.chkSubDirs);
            w.f.chkSubDirs->setChecked(true);
        }
        w.st.bSubDirs = true;
        QTest::mouseClick(w.f.chkShowDirs, Qt::LeftButton);
        QVERIFY(w.st.bShowDirs);
        // With no folder chosen, a click on Show folders turns subfolders off in st and in its
        // box, and lists nothing.
        QVERIFY(!w.st.bSubDirs);
        QVERIFY(!w.f.chkSubDirs->isChecked());
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(0));
        QVERIFY(w.st.strStatus.isEmpty());

        // Without a folder Subfolders cannot be turned on: st and the box stay off after the
        // click.
        QTest::mouseClick(w.f.chkSubDirs, Qt::LeftButton);
        QVERIFY(!w.st.bSubDirs);
        QVERIFY(!w.f.chkSubDirs->isChecked());
        QVERIFY(w.st.strStatus.isEmpty());
    }

    void f5WithoutFolder()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.st.strCurDir = folder();
        FillFileGrid(w.f.List(), w.st.strCurDir);
        QCOMPARE(w.gridRows(), 3);
        // Clearing the folder after a listing: F5 then empties the store and the grid and shows a
        // prompt instead of a summary.
        w.st.strCurDir.clear();
        pressKey(w.f, Qt::Key_F5);
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(0));
        QCOMPARE(w.gridRows(), 0);
        QCOMPARE(w.st.strStatus, QStringLiteral("Click on folder to show content"));
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        QVERIFY(!w.st.bBusy);
        verifyLocked(w.f, false);
    }

    // Another front end lists with its own controls and no main window: the
    // controls it names are locked during the work and free afterwards, its
    // status output gets the summary and its grid the rows and the focus.
    void refreshWithoutWindow()
    {
        ProgramState st;
        st.bShowFiles = true;
        st.bSubDirs = true;
        QWidget host;
        auto *tree = new DirTree(&host);
        auto *grid = new ::FileGrid(&host);
        grid->SetStore(&st.DBArr);
        auto *pattern = new QLineEdit(QStringLiteral("*.txt"), &host);
        auto *subDirs = new QCheckBox(&host);
        auto *other = new QWidget(&host);
        StatusRecorder status;
        // The last list names the controls locked during the work; subDirs is not in it, while
        // other is, though the listing never reads it.
        ListControls list{st, status, *tree, *grid, *pattern, *subDirs, {pattern, tree, other}};
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QList<bool> enabledInYield;
        // Records the enabled states once, at the first yield, while the refresh is running.
        platform::SetYieldHook([&] {
            if (enabledInYield.isEmpty()) {
                for (const QWidget *w : std::as_const(list.lockedWhileBusy))
                    enabledInYield << w->isEnabled();
            }
        });
        st.strCurDir = folder();
        FillFileGrid(list, st.strCurDir);
        QCOMPARE(enabledInYield, QList<bool>({false, false, false}));
        QVERIFY(pattern->isEnabled() && tree->isEnabled() && other->isEnabled());
        QVERIFY(!st.bBusy);
        QCOMPARE(st.strStatus, folder() + QStringLiteral("*.txt +subdirs (2 Rows/3.5 KB)"));
        QCOMPARE(status.bar.last(), st.strStatus);
        QCOMPARE(status.captions.last(), QStringLiteral("Lystrand@Korvenix"));
        QCOMPARE(grid->model()->rowCount(), 2);
        // Row 0 is a.txt: the rows come out sorted by name, and a.txt precedes sub/c.txt.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("a.txt"));
        QCOMPARE(QApplication::focusWidget(), grid);
    }
};

FILELIST_TEST_MAIN(TestListRefresh)
#include "tst_listrefresh.moc"
