// The folder tree on real folders: loading one level ahead, dropping levels,
// drive clicks, Esc during a load, the mark of the listed folder, and the
// node conventions.

#include "tree/TreeTestUtil.h"

#include "app/Keyboard.h"
#include "filelist/FileRowStore.h"
#include "settings/RegistryApi.h"
#include "support/TestSupport.h"
#include "tree/FolderSelect.h"
#include "tree/TreeLoad.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace treetest;

// Each test builds its own folders under root_, adds them with addDrives as drive nodes, drives
// the tree or the form, and then checks the nodes, the listing state in w.st and, in most tests,
// that boxes_ recorded no message box.
class TestFolderTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void expandLoadsTwoLevelsCollapseKeepsOne();
    void expandButtonShownExactlyWithSubfolders();
    void driveClicksOpenAndClose();
    void driveWithoutFolders();
    void clickWithSubdirsOnListsFlat();
    void escDuringExpansion_data();
    void escDuringExpansion();
    void escDuringCollapse();
    void expandDeletedFolderKeepsChildren();
    void collapseAboveListedFolder();
    void labelEditRefused();
    void mountPointShownOnce();
    void linkedFoldersExpandWithoutLooping();
    void isDriveRoot_data();
    void isDriveRoot();
    void treeLoadStatus_data();
    void treeLoadStatus();

private:
    // Created once in initTestCase and kept for the whole run, unlike tmp_ and boxes_, which each
    // test makes anew.
    std::unique_ptr<testsupport::TempXdg> xdg_;
    std::unique_ptr<QTemporaryDir> tmp_;
    // Recorder of message boxes; a test that ends with boxes_->calls empty proves that its load or
    // click raised no box.
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;
    // Path of the current test's temporary directory, used as a drive root by most tests.
    QString root_;
};

void TestFolderTree::initTestCase()
{
    xdg_ = std::make_unique<testsupport::TempXdg>();
    reg::CloseStore();
}

void TestFolderTree::init()
{
    // A fresh temporary directory per test keeps folders made by one test out of every other
    // test's tree.
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = tmp_->path();
    boxes_ = std::make_unique<testsupport::MsgBoxRecorder>();
}

void TestFolderTree::cleanup()
{
    // The recorder goes first, then tmp_, whose reset removes the test's folders from disk.
    boxes_.reset();
    tmp_.reset();
}

void TestFolderTree::expandLoadsTwoLevelsCollapseKeepsOne()
{
    mk(root_, QStringLiteral("A/B/C/D"));
    mk(root_, QStringLiteral("E"));
    Form w;
    addDrives(w.f, {root_});
    QTreeWidgetItem *drive = node(w.f, root_);
    QVERIFY(drive);

    // Expanding the drive loads two levels: its children A and E, and A's child B, while B itself
    // gets no children yet.
    w.f.TreeViewDirs->SetExpanded(drive, true);
    QVERIFY(drive->isExpanded());
    QCOMPARE(childTexts(drive), (QStringList{"A", "E"}));
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"B"});
    QVERIFY(node(w.f, root_ + "/A/B"));
    QCOMPARE(node(w.f, root_ + "/A/B")->childCount(), 0);

    // A user's expansion of A: B's children come, nothing below them.
    node(w.f, root_ + "/A")->setExpanded(true);
    // Expanding A loads one level ahead of it, so B now holds C, and C stays empty until B is
    // expanded.
    QCOMPARE(childTexts(node(w.f, root_ + "/A/B")), QStringList{"C"});
    QCOMPARE(node(w.f, root_ + "/A/B/C")->childCount(), 0);
    QVERIFY(!node(w.f, root_ + "/A/B/C/D"));

    // Collapsing the drive keeps its children only and forgets A's expansion.
    node(w.f, root_)->setExpanded(false);
    drive = node(w.f, root_);
    QVERIFY(!drive->isExpanded());
    QCOMPARE(childTexts(drive), (QStringList{"A", "E"}));
    QCOMPARE(node(w.f, root_ + "/A")->childCount(), 0);
    QVERIFY(!node(w.f, root_ + "/A/B"));
    // The three nodes left are the drive, A and E.
    QCOMPARE(w.f.TreeViewDirs->NodeCount(), 3);

    drive->setExpanded(true);
    // Re-expanding the drive loads A's child B again, but A itself comes back collapsed.
    QVERIFY(!node(w.f, root_ + "/A")->isExpanded());
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"B"});
    QCOMPARE(node(w.f, root_ + "/A/B")->childCount(), 0);
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::expandButtonShownExactlyWithSubfolders()
{
    mk(root_, QStringLiteral("withSub/x"));
    mk(root_, QStringLiteral("empty"));
    mk(root_, QStringLiteral("filesOnly"));
    touch(root_ + "/filesOnly/a.txt");
    QFile::link(root_ + "/filesOnly/a.txt", root_ + "/filesOnly/linkToFile");
    mk(root_, QStringLiteral("linkOnly"));
    // linkOnly's only entry is a link to a folder, deadLink's a link to nothing, and filesOnly
    // holds a file and a link to it.
    QFile::link(root_ + "/empty", root_ + "/linkOnly/toFolder");
    mk(root_, QStringLiteral("deadLink"));
    QFile::link(root_ + "/nowhere", root_ + "/deadLink/dangling");
    touch(root_ + "/top.txt");

    Form w;
    addDrives(w.f, {root_});
    // top.txt is a file, so it gets no node; only the five folders appear.
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_), true);

    const QTreeWidgetItem *drive = node(w.f, root_);
    QCOMPARE(childTexts(drive),
             (QStringList{"deadLink", "empty", "filesOnly", "linkOnly", "withSub"}));
    for (int i = 0; i < drive->childCount(); ++i) {
        const QTreeWidgetItem *c = drive->child(i);
        // The expected state comes from QDir with Dirs: a link to a folder counts as a subfolder,
        // a dangling link or a link to a file does not, so linkOnly and withSub must have children
        // and the others none.
        const bool hasSub =
            !QDir(DirTree::FullPath(c)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
        QVERIFY2((c->childCount() > 0) == hasSub, qPrintable(c->text(0)));
        // With this policy the expand button shows only when a child was loaded, so the check
        // above also decides the button.
        QCOMPARE(c->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
        QCOMPARE(DirTree::ImageKey(c), QStringLiteral("CF"));
        // A node's key is its full path with a trailing slash, for example root_ + "/withSub/".
        QCOMPARE(DirTree::Key(c), root_ + u'/' + c->text(0) + u'/');
    }
}

void TestFolderTree::driveClicksOpenAndClose()
{
    mk(root_, QStringLiteral("A/A1/A2"));
    mk(root_, QStringLiteral("B"));
    touch(root_ + "/one.txt");
    Form w;
    // With files shown, the count of listed rows tells how often the drive was listed: one.txt
    // gives 1, the folders A and B add nothing.
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    QTreeWidgetItem *drive = node(w.f, root_);
    QCOMPARE(drive->childCount(), 0);

    // A click on a closed drive lists it, marks it with the drop highlight and opens it, loading
    // A's child A1 but not A2.
    click(w.f, drive);
    QCOMPARE(w.st.strCurDir, root_ + u'/');
    QCOMPARE(w.st.DBArr.Count(1), qint64(1));
    drive = node(w.f, root_);
    QVERIFY(drive->isExpanded());
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), drive);
    QCOMPARE(childTexts(drive), (QStringList{"A", "B"}));
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"A1"});
    QVERIFY(!node(w.f, root_ + "/A/A1/A2"));
    QVERIFY(w.f.TreeViewDirs->isEnabled());

    // The second click lists the drive again (a new file shows) and closes it.
    touch(root_ + "/two.txt");
    click(w.f, drive);
    // Two rows now, one.txt and two.txt, proving the second click listed the drive anew before
    // closing it.
    QCOMPARE(w.st.DBArr.Count(1), qint64(2));
    drive = node(w.f, root_);
    QVERIFY(!drive->isExpanded());
    QCOMPARE(childTexts(drive), (QStringList{"A", "B"}));
    // Closing drops the level below the children, so A loses A1 again.
    QCOMPARE(node(w.f, root_ + "/A")->childCount(), 0);
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), drive);
    QVERIFY(w.f.TreeViewDirs->isEnabled());
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::driveWithoutFolders()
{
    touch(root_ + "/only.txt");
    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    // A drive with no folders is listed on click but has nothing to open, so it stays closed.
    click(w.f, node(w.f, root_));
    QCOMPARE(w.st.strCurDir, root_ + u'/');
    QCOMPARE(w.st.DBArr.Count(1), qint64(1));
    QCOMPARE(node(w.f, root_)->childCount(), 0);
    QVERIFY(!node(w.f, root_)->isExpanded());
    QVERIFY(w.f.TreeViewDirs->isEnabled());
    QVERIFY(boxes_->calls.isEmpty());

    // Once folders appear, the next click opens the drive rather than closing it.
    mk(root_, QStringLiteral("late/sub"));
    // Now that late/sub exists, the click finds folders, opens the drive and loads late's child.
    click(w.f, node(w.f, root_));
    QVERIFY(node(w.f, root_)->isExpanded());
    QCOMPARE(childTexts(node(w.f, root_ + "/late")), QStringList{"sub"});
}

void TestFolderTree::clickWithSubdirsOnListsFlat()
{
    mk(root_, QStringLiteral("A/deep"));
    touch(root_ + "/A/top.txt");
    touch(root_ + "/A/deep/below.txt");
    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    click(w.f, node(w.f, root_));
    // Ticking the check box sets bSubDirs, which the click on A below must turn off again.
    w.f.chkSubDirs->setChecked(true);
    QVERIFY(w.st.bSubDirs);

    // The listing is flat: only top.txt in A counts, not deep/below.txt and not the folder deep,
    // giving one row.
    click(w.f, node(w.f, root_ + "/A"));
    QCOMPARE(w.st.strCurDir, root_ + "/A/");
    QVERIFY(!w.f.chkSubDirs->isChecked());
    QVERIFY(!w.st.bSubDirs);
    QCOMPARE(w.st.DBArr.Count(1), qint64(1));
    QCOMPARE(w.st.DBArr.NameCell(1), QStringLiteral("top.txt"));
    // A folder node's expansion is left alone by a click.
    QVERIFY(!node(w.f, root_ + "/A")->isExpanded());
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, root_ + "/A"));
}

void TestFolderTree::escDuringExpansion_data()
{
    // Whether a folder was listed before the load, and whether the window counts as minimised
    // (iWindowState 1).
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("nothing listed") << false << false;
    QTest::newRow("nothing listed, minimised") << false << true;
    QTest::newRow("folder listed") << true << false;
}

void TestFolderTree::escDuringExpansion()
{
    QFETCH(bool, listed);
    QFETCH(bool, minimised);
    const QString other = mk(root_, QStringLiteral("other"));
    const QString big = mk(root_, QStringLiteral("big"));
    // Six children with two grandchildren each give the expansion enough levels for the yield hook
    // to fire mid-load.
    for (int i = 0; i < 6; ++i) {
        mk(big, QStringLiteral("c%1/g1").arg(i));
        mk(big, QStringLiteral("c%1/g2").arg(i));
    }
    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {other, big});
    QString summary;
    if (listed) {
        click(w.f, node(w.f, other));
        summary = w.st.strStatus;
        // The status after the click names the listed folder with its trailing slash; it must
        // survive the aborted load unchanged.
        QVERIFY(summary.contains(other + u'/'));
    }
    if (minimised)
        w.st.iWindowState = 1;

    // The hook runs at each yield of the load; only the first one presses Esc, so the load stops
    // as early as it can.
    int yields = 0;
    {
        // Esc at the first yield, inside the first child's grandchild level.
        YieldHook hook([&] {
            if (++yields == 1)
                w.f.Form_KeyDown(vbKeyEscape, 0);
        });
        w.f.TreeViewDirs->SetExpanded(node(w.f, big), true);
    }
    // Each running level adds one more node, then stops.
    QCOMPARE(childTexts(node(w.f, big)), (QStringList{"c0", "c1"}));
    QCOMPARE(childTexts(node(w.f, big + "/c0")), (QStringList{"g1", "g2"}));
    // Esc clears bGoOn and sets bNoTreeSave, and the tree is enabled again after the aborted load.
    QVERIFY(!w.st.bGoOn);
    QVERIFY(w.st.bNoTreeSave);
    QVERIFY(w.f.TreeViewDirs->isEnabled());

    if (listed) {
        QCOMPARE(w.st.strStatus, summary);
        QCOMPARE(w.f.StatusBarText(), summary);
        QCOMPARE(w.f.windowTitle(), NormalCaption());
    } else {
        // With nothing listed, the status falls back to the hint, and the title shows the abort
        // text only when minimised.
        QCOMPARE(w.st.strStatus, QStringLiteral("Click on folder to show content"));
        QCOMPARE(w.f.StatusBarText(), QStringLiteral("Click on folder to show content"));
        QCOMPARE(w.f.windowTitle(),
                 minimised ? QStringLiteral("Directory search aborted!") : NormalCaption());
    }
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::escDuringCollapse()
{
    const QString big = mk(root_, QStringLiteral("big"));
    // Six children with one grandchild each; the drop on collapse works through them one by one.
    for (int i = 0; i < 6; ++i)
        mk(big, QStringLiteral("c%1/g1").arg(i));
    Form w;
    addDrives(w.f, {big});
    w.f.TreeViewDirs->SetExpanded(node(w.f, big), true);
    // Expansion loaded all six children.
    QCOMPARE(childTexts(node(w.f, big)).size(), 6);

    int yields = 0;
    {
        // Esc at the first yield of the drop: the child just removed stays
        // gone, the others stay as they were, nothing is loaded anew.
        YieldHook hook([&] {
            if (++yields == 1)
                w.f.Form_KeyDown(vbKeyEscape, 0);
        });
        w.f.TreeViewDirs->SetExpanded(node(w.f, big), false);
    }
    // The drop starts at the last child, so after Esc only c5 is gone and c0 to c4 keep their
    // grandchildren.
    QCOMPARE(childTexts(node(w.f, big)), (QStringList{"c0", "c1", "c2", "c3", "c4"}));
    QVERIFY(!node(w.f, big + "/c5"));
    QVERIFY(!node(w.f, big + "/c5/g1"));
    QCOMPARE(childTexts(node(w.f, big + "/c0")), QStringList{"g1"});
    QVERIFY(!w.st.bGoOn);
    QVERIFY(w.st.bNoTreeSave);
    QVERIFY(w.f.TreeViewDirs->isEnabled());
    QVERIFY(boxes_->calls.isEmpty());

    // The next expansion brings the folder back whole.
    w.f.TreeViewDirs->SetExpanded(node(w.f, big), true);
    // A full expansion after the abort rebuilds all six children and c5's grandchild.
    QCOMPARE(childTexts(node(w.f, big)).size(), 6);
    QCOMPARE(childTexts(node(w.f, big + "/c5")), QStringList{"g1"});
}

void TestFolderTree::expandDeletedFolderKeepsChildren()
{
    mk(root_, QStringLiteral("A/A1/A2"));
    Form w;
    addDrives(w.f, {root_});
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_), true);
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"A1"});

    // A's folder is removed from disk after its child A1 was loaded.
    QVERIFY(QDir(root_ + "/A").removeRecursively());
    // Expanding a folder that no longer exists reads nothing, yet the loaded child A1 stays, A2 is
    // not made, and no box is shown.
    node(w.f, root_ + "/A")->setExpanded(true);
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"A1"});
    QVERIFY(!node(w.f, root_ + "/A/A1/A2"));
    QVERIFY(w.f.TreeViewDirs->isEnabled());
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::collapseAboveListedFolder()
{
    mk(root_, QStringLiteral("A/B/C"));
    mk(root_, QStringLiteral("Z/z1"));
    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    // The window must be shown and active for the focus checks below to mean anything.
    w.f.show();
    w.f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.f));

    click(w.f, node(w.f, root_));
    node(w.f, root_ + "/A")->setExpanded(true);
    // After listing B its node carries the drop highlight.
    click(w.f, node(w.f, root_ + "/A/B"));
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, root_ + "/A/B"));

    w.f.TreeViewDirs->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.f.TreeViewDirs);
    // Collapsing the drive drops B's node, so the mark is cleared and the focus moves from the
    // tree to the pattern box.
    node(w.f, root_)->setExpanded(false);
    QVERIFY(!node(w.f, root_ + "/A/B"));
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), nullptr);
    QCOMPARE(QApplication::focusWidget(), w.f.txtPattern);
    // The listed folder itself stays what it was.
    QCOMPARE(w.st.strCurDir, root_ + "/A/B/");

    // A later load of another node finds no node to mark either.
    w.f.TreeViewDirs->setFocus();
    // Expanding Z loads z1, but with no node for A/B left there is nothing to mark, and the focus
    // stays on the pattern box.
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_ + "/Z"), true);
    QCOMPARE(childTexts(node(w.f, root_ + "/Z")), QStringList{"z1"});
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), nullptr);
    QCOMPARE(QApplication::focusWidget(), w.f.txtPattern);
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::labelEditRefused()
{
    mk(root_, QStringLiteral("A"));
    Form w;
    addDrives(w.f, {root_});
    w.f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.f));
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_), true);
    QTreeWidgetItem *a = node(w.f, root_ + "/A");
    // Even a node that the control would allow to be edited stays as it is.
    a->setFlags(a->flags() | Qt::ItemIsEditable);

    // editItem on a refused node makes Qt print this warning; the test declares it so the warning
    // is expected.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    w.f.TreeViewDirs->editItem(a);
    QVERIFY(w.f.TreeViewDirs->viewport()->findChildren<QLineEdit *>().isEmpty());

    w.f.TreeViewDirs->setCurrentItem(a);
    w.f.TreeViewDirs->setFocus();
    // F2, a click and a double-click are the other ways to start an edit; none may open a line
    // editor or change the text.
    QTest::keyClick(w.f.TreeViewDirs, Qt::Key_F2);
    const QRect r = w.f.TreeViewDirs->visualItemRect(a);
    QTest::mouseClick(w.f.TreeViewDirs->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.f.TreeViewDirs->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(w.f.TreeViewDirs->viewport()->findChildren<QLineEdit *>().isEmpty());
    QCOMPARE(a->text(0), QStringLiteral("A"));
}

void TestFolderTree::mountPointShownOnce()
{
    const QString mount = mk(root_, QStringLiteral("mnt"));
    mk(root_, QStringLiteral("mnt/inside"));
    mk(root_, QStringLiteral("plain"));
    Form w;
    // mnt is both a folder inside root_ and a drive of its own.
    addDrives(w.f, {root_, mount});
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_), true);
    // Expanding root_ lists plain but not mnt, which appears only once, as a top-level node.
    QCOMPARE(childTexts(node(w.f, root_)), QStringList{"plain"});
    QTreeWidgetItem *m = node(w.f, mount);
    QVERIFY(m);
    QVERIFY(!m->parent());
    QCOMPARE(w.f.TreeViewDirs->topLevelItemCount(), 2);

    w.f.TreeViewDirs->SetExpanded(m, true);
    QCOMPARE(childTexts(node(w.f, mount)), QStringList{"inside"});
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::linkedFoldersExpandWithoutLooping()
{
    mk(root_, QStringLiteral("A"));
    // A/loop is a link back to root_, so the folders repeat without end.
    QVERIFY(QFile::link(root_, root_ + "/A/loop"));
    Form w;
    addDrives(w.f, {root_});
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_), true);
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"loop"});

    // Each expansion goes two levels further through the link, no more.
    QString path = root_ + "/A";
    for (int round = 0; round < 3; ++round) {
        // Each round expands the deepest A, which loads loop's child A, then expands that loop,
        // which loads the next loop.
        node(w.f, path)->setExpanded(true);
        path += QStringLiteral("/loop");
        QCOMPARE(childTexts(node(w.f, path)), QStringList{"A"});
        node(w.f, path)->setExpanded(true);
        path += QStringLiteral("/A");
        QCOMPARE(childTexts(node(w.f, path)), QStringList{"loop"});
        QCOMPARE(node(w.f, path + "/loop")->childCount(), 0);
    }
    // Nine nodes: the drive, A and its loop from the first expansion, two more per round for three
    // rounds, and the final empty loop.
    QCOMPARE(w.f.TreeViewDirs->NodeCount(), 1 + 2 * 3 + 2);
    QVERIFY(boxes_->calls.isEmpty());
}

void TestFolderTree::isDriveRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    // IsDriveRoot changes the path in place; after holds the path as it must look afterwards.
    QTest::addColumn<QString>("after");
    QTest::newRow("drive without slash") << "/d1" << true << "/d1/";
    QTest::newRow("drive with slash") << "/d1/" << true << "/d1/";
    QTest::newRow("root drive") << "/" << true << "/";
    QTest::newRow("folder node") << "/d1/sub" << false << "/d1/sub/";
    QTest::newRow("unknown path") << "/elsewhere" << false << "/elsewhere/";
    // "/" is the root drive's key, yet an empty path names no drive.
    QTest::newRow("empty") << "" << false << "/";
    // The last name d1 matches a drive's text, yet the path is a child's key, so it is no drive.
    QTest::newRow("drive's folder named like a drive") << "/d1/d1" << false << "/d1/d1/";
}

void TestFolderTree::isDriveRoot()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QFETCH(QString, after);
    DirTree tree;
    // Add takes the parent key, the relation, the node's key, its text and its image key; an empty
    // parent with tvwFirst makes a top-level node.
    tree.Add(QString(), DirTree::tvwFirst, QStringLiteral("/"), QStringLiteral("/"),
             QStringLiteral("Fixed"));
    tree.Add(QString(), DirTree::tvwFirst, QStringLiteral("/d1/"), QStringLiteral("/d1"),
             QStringLiteral("Fixed"));
    tree.Add(QStringLiteral("/d1/"), DirTree::tvwChild, QStringLiteral("/d1/sub/"),
             QStringLiteral("sub"), QStringLiteral("CF"));
    tree.Add(QStringLiteral("/d1/"), DirTree::tvwChild, QStringLiteral("/d1/d1/"),
             QStringLiteral("d1"), QStringLiteral("CF"));
    QCOMPARE(IsDriveRoot(path, tree), expected);
    // Every path, found or not, ends with a single trailing slash after the call, for example
    // "/d1" becomes "/d1/".
    QCOMPARE(path, after);
}

void TestFolderTree::treeLoadStatus_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QString>("curDir");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("expected");
    const QString hint = QStringLiteral("Click on folder to show content");
    const QString summary = QStringLiteral("/data/pics/ (*.*) : 12 files");
    // With nothing listed the hint wins, though the remembered text is set.
    QTest::newRow("go on, nothing listed") << true << "" << summary << hint;
    QTest::newRow("go on, listed, mentioned") << true << "/data/pics/" << summary << summary;
    // Going on, a listed folder that the remembered text does not name gives the hint.
    QTest::newRow("go on, listed, not mentioned") << true << "/data/"
                                                  << "other text" << hint;
    // Stopped with nothing listed gives the abort text; stopped with a folder the text does not
    // name gives an empty status.
    QTest::newRow("stopped, nothing listed")
        << false << "" << summary << QStringLiteral("Directory search aborted!");
    QTest::newRow("stopped, listed, mentioned") << false << "/data/pics/" << summary << summary;
    QTest::newRow("stopped, listed, not mentioned") << false << "/data/x/" << summary << "";
    // Mentioned means contained anywhere, a prefix of a longer path included.
    QTest::newRow("substring") << true << "/data/" << summary << summary;
}

void TestFolderTree::treeLoadStatus()
{
    QFETCH(bool, goOn);
    QFETCH(QString, curDir);
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    // TreeLoadStatus picks the status after a tree load from whether the load went on, the listed
    // folder and the remembered status.
    QCOMPARE(TreeLoadStatus(goOn, curDir, remembered), expected);
}

QTEST_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
