// Start-up, the close request and the drive nodes, on real widgets with the
// real settings store in a private configuration folder.

#include "app/ProgramState.h"
#include "app/WindowOptions.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "platform/EventYield.h"
#include "platform/MousePointer.h"
#include "settings/RegistryApi.h"
#include "settings/modRegistry.h"
#include "support/TestSupport.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"
#include "tree/TreeMark.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

// Each test builds a ProgramState and a frmLystrand on it; every test but driveImageKeys first
// creates a TempXdg, so the settings the window reads and writes land in a private folder.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void firstRun();
    void quitDuringFirstYieldEndsStartup();
    void escDuringDriveListing();
    void driveImageKeys_data();
    void driveImageKeys();
    void selectTreeNode();
    void closeSavesSettingsAndStopsWork();
    void alwaysOnTopFollowsCheckBox();
};

// Runs after every test function. The yield hooks installed by the tests capture that test's
// locals by reference, so clearing the hook keeps a finished test's lambda from being called
// later; the store is closed before the next test makes its own folder.
void TestStartup::cleanup()
{
    platform::SetYieldHook({});
    reg::CloseStore();
}

// A first start on an empty store: no message box may appear, ProgramState holds the defaults, and
// the defaults are written back to the store.
void TestStartup::firstRun()
{
    testsupport::TempXdg xdg;
    testsupport::MsgBoxRecorder boxes;
    ProgramState st;
    frmLystrand f(st);
    QVERIFY(f.Form_Initialize());

    // The failure message lists every box text that was shown, one per line.
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(st.iSortOrder, 0);
    QCOMPARE(st.iSortCol, 1);
    QCOMPARE(st.iSortType, 9);
    QCOMPARE(st.strColNames,
             QStringList({QStringLiteral("file name"), QStringLiteral("last modified"),
                          QStringLiteral("size(KB)")}));
    QCOMPARE(st.iSplitPos, 50);
    QVERIFY(!st.bShowDirs);
    QVERIFY(st.bShowFiles);
    QVERIFY(!f.chkShowDirs->isChecked());
    QVERIFY(f.chkShowFiles->isChecked());
    QVERIFY(st.bGoOn);
    QVERIFY(!st.bQuit);
    QVERIFY(!st.bNoTreeSave);
    QVERIFY(!st.bBusy);
    QVERIFY(st.strCurDir.isEmpty());
    QCOMPARE(f.StatusBarText(), QStringLiteral("Click on folder to show content"));
    QCOMPARE(f.txtPattern->text(), QStringLiteral("*.*"));
    QCOMPARE(platform::CurrentPointer(), platform::Pointer::Default);

    // Headers with the sort mark on the name column.
    FileGridModel *model = f.FileGrid->GridModel();
    // Only the first header carries the "< " prefix; the other two show their plain names.
    QCOMPARE(model->HeaderCaption(0), QStringLiteral("< file name"));
    QCOMPARE(model->HeaderCaption(1), QStringLiteral("last modified"));
    QCOMPARE(model->HeaderCaption(2), QStringLiteral("size(KB)"));

    // The drives: the root first, each a top-level node with key = path + "/".
    QVERIFY(f.TreeViewDirs->topLevelItemCount() >= 1);
    QTreeWidgetItem *root = f.TreeViewDirs->topLevelItem(0);
    // The root node's key and caption are both "/". It has no children yet, because nothing below
    // it is listed at start-up.
    QCOMPARE(DirTree::Key(root), QStringLiteral("/"));
    QCOMPARE(root->text(0), QStringLiteral("/"));
    QCOMPARE(root->childCount(), 0);
    QVERIFY(DirTree::IsSorted(root));

    // The defaults were written on first run.
    QCOMPARE(RegRead(QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\LtRW")).toString(),
             QStringLiteral("50"));
    // The store keeps values as text: the split position as "50", and the flags as "True" or
    // "False".
    QCOMPARE(RegRead(QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\SDirs")).toString(),
             QStringLiteral("False"));
    QCOMPARE(RegRead(QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\SFiles")).toString(),
             QStringLiteral("True"));

    // The offscreen platform cannot show transparency: the slider is off.
    QVERIFY(!f.slTransp->isEnabled());
    // SetTransparency reports failure here, which matches the disabled slider.
    QVERIFY(!SetTransparency(&f, 128));
}

// The hook closes the window on the first yield inside Form_Initialize. Form_Initialize must then
// return false, skip the drive listing and the header marks, and still save settings through the
// close.
void TestStartup::quitDuringFirstYieldEndsStartup()
{
    testsupport::TempXdg xdg;
    testsupport::MsgBoxRecorder boxes;
    ProgramState st;
    frmLystrand f(st);
    // The window is closed while it is first drawn.
    platform::SetYieldHook([&] {
        // Once bQuit is set, later yields (including any during the close itself) do not call
        // close again.
        if (!st.bQuit)
            f.close();
    });
    QVERIFY(!f.Form_Initialize());
    QVERIFY(st.bQuit);
    QVERIFY(!st.bGoOn);
    // Nothing after the first yield ran: no drives, no header marks.
    QCOMPARE(f.TreeViewDirs->topLevelItemCount(), 0);
    QVERIFY(!f.FileGrid->GridModel()->HeaderCaption(0).startsWith(u"< "));
    // The close saved the settings.
    QCOMPARE(RegRead(QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\LtRW")).toString(),
             QStringLiteral("50"));
    QVERIFY(boxes.calls.isEmpty());
}

// Four temporary folders act as drives with type code 2, and Escape arrives on the first yield
// while GetSysDrives lists them.
void TestStartup::escDuringDriveListing()
{
    testsupport::TempXdg xdg;
    QTemporaryDir a, b, c, d;
    ProgramState st;
    frmLystrand f(st);
    QList<platform::DriveInfo> drives;
    for (QTemporaryDir *t : {&a, &b, &c, &d})
        drives.append(platform::DriveInfo{t->path(), 2, QStringLiteral("ext4"), QString()});
    int yields = 0;
    platform::SetYieldHook([&] {
        if (++yields == 1)
            f.Form_KeyDown(vbKeyEscape, 0);
    });
    // Of the four drives, only two end up in the tree: a and b. This shows GetSysDrives checks
    // bGoOn only after it has added the next node.
    GetSysDrives(f.st, *f.TreeViewDirs, drives);
    // The drive listed when Esc came, and one more.
    QCOMPARE(f.TreeViewDirs->topLevelItemCount(), 2);
    QCOMPARE(DirTree::Key(f.TreeViewDirs->topLevelItem(1)), b.path() + u'/');
    QVERIFY(!st.bGoOn);
    // Escape clears bGoOn and also sets bNoTreeSave.
    QVERIFY(st.bNoTreeSave);
}

// Codes 0 to 5 each have their own key; codes on either side of that range, 6 and -1, fall back to
// "Unknown".
void TestStartup::driveImageKeys_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("image");
    QTest::newRow("0") << 0 << "Unknown";
    QTest::newRow("1") << 1 << "Removable";
    QTest::newRow("2") << 2 << "Fixed";
    QTest::newRow("3") << 3 << "Network";
    QTest::newRow("4") << 4 << "CD-ROM";
    QTest::newRow("5") << 5 << "RAM-Disk";
    QTest::newRow("6 is unknown") << 6 << "Unknown";
    QTest::newRow("-1 is unknown") << -1 << "Unknown";
}

void TestStartup::driveImageKeys()
{
    QFETCH(int, code);
    QFETCH(QString, image);
    QCOMPARE(DriveImageKey(code), image);
    // Every image key shows a picture.
    QVERIFY(!DirTree::ImageFor(image).isNull());
}

// The window has to be active so that the focus check at the end can see a real focus change.
void TestStartup::selectTreeNode()
{
    testsupport::TempXdg xdg;
    QTemporaryDir drive;
    ProgramState st;
    frmLystrand f(st);
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    GetSysDrives(f.st, *f.TreeViewDirs,
                 {platform::DriveInfo{drive.path(), 2, QString(), QString()}});
    const QString key = drive.path() + u'/';

    // Empty path: the hint, in the status bar even while minimised.
    st.iWindowState = 1;
    // Even in this window state, the hint for an empty path must reach both st.strStatus and the
    // visible status bar.
    SelectTreeNode(f.List(), QString());
    QCOMPARE(st.strStatus, QStringLiteral("Click on folder to show content"));
    QCOMPARE(f.StatusBarText(), st.strStatus);
    st.iWindowState = 0;

    // A loaded key: marked, independent of the selection.
    f.FileGrid->setFocus();
    SelectTreeNode(f.List(), key);
    QCOMPARE(f.TreeViewDirs->DropHighlight(), f.TreeViewDirs->Node(key));
    QVERIFY(f.TreeViewDirs->selectedItems().isEmpty());

    // A missing key: mark cleared, focus in the pattern box.
    SelectTreeNode(f.List(), key + QStringLiteral("gone/"));
    QCOMPARE(f.TreeViewDirs->DropHighlight(), nullptr);
    // QTRY_COMPARE keeps processing events until the comparison holds or times out, so a focus
    // change that is delivered late still passes.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.txtPattern));
}

// The inner scope destroys the window before the store is read, which proves the values were
// written by the close and not left pending.
void TestStartup::closeSavesSettingsAndStopsWork()
{
    testsupport::TempXdg xdg;
    {
        ProgramState st;
        frmLystrand f(st);
        QVERIFY(f.Form_Initialize());
        // Changed after Form_Initialize, so the close has to write the current state instead of
        // what was loaded.
        st.iSplitPos = 37;
        st.bShowDirs = true;
        f.close();
        QVERIFY(st.bQuit);
        QVERIFY(!st.bGoOn);
        QVERIFY(f.Closed());
    }
    QCOMPARE(RegRead(QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\LtRW")).toString(),
             QStringLiteral("37"));
    QCOMPARE(RegRead(QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\SDirs")).toString(),
             QStringLiteral("True"));
    // A second window built on the same store loads 37 and shows the directories box checked.
    ProgramState st2;
    frmLystrand f2(st2);
    QVERIFY(f2.Form_Initialize());
    QCOMPARE(st2.iSplitPos, 37);
    QVERIFY(f2.chkShowDirs->isChecked());
}

// Clicking the box toggles Qt::WindowStaysOnTopHint both ways. Changing window flags in Qt hides
// the widget, so each step also checks that the window is visible again.
void TestStartup::alwaysOnTopFollowsCheckBox()
{
    testsupport::TempXdg xdg;
    ProgramState st;
    frmLystrand f(st);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    f.chkAllwOT->click();
    QVERIFY(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(f.isVisible());
    // Activation applies the box again; nothing changes, nothing loops.
    AlwaysOnTop(&f, HWND_TOPMOST);
    QVERIFY(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    f.chkAllwOT->click();
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(f.isVisible());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
