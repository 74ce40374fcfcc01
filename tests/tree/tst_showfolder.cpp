// A folder named at start-up: the tree opens down to it and it is listed as
// a click on its node lists it; a folder without a node is listed as a click
// would list it.

#include "tree/TreeTestUtil.h"

#include "filelist/FileRowStore.h"
#include "settings/RegistryApi.h"
#include "support/TestSupport.h"
#include "tree/FolderSelect.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace treetest;

// Each test gets a new drive folder with a/b/c, a/other and x, and two files in c, all under one
// temporary directory.
class TestShowFolder : public QObject
{
    Q_OBJECT

    testsupport::TempXdg xdg_;
    QTemporaryDir tmp_;
    QString root_; // stands in for a drive

private Q_SLOTS:
    void init()
    {
        // tmp_ lives as long as the test object, so each test numbers its own drive folder,
        // drive1, drive2 and so on.
        root_ = tmp_.path() + QStringLiteral("/drive%1").arg(++n_);
        mk(root_, QStringLiteral("a/b/c"));
        mk(root_, QStringLiteral("a/other"));
        mk(root_, QStringLiteral("x"));
        touch(root_ + QStringLiteral("/a/b/c/one.txt"));
        touch(root_ + QStringLiteral("/a/b/c/two.txt"));
    }
    // The store is closed after each test.
    void cleanup() { reg::CloseStore(); }

    void opensTheTreeDownToTheFolderAndListsIt()
    {
        Form w;
        w.st.bShowFiles = true;
        w.st.bSubDirs = true;
        addDrives(w.f, {root_});
        testsupport::MsgBoxRecorder boxes;
        // ShowFolder acts as a click on c's node: root_, a and a/b are opened, c is marked and
        // listed.
        ShowFolder(w.f.List(), root_ + QStringLiteral("/a/b/c"));
        const QString key = root_ + QStringLiteral("/a/b/c/");
        QCOMPARE(w.st.strCurDir, key);
        QTreeWidgetItem *c = node(w.f, key);
        QVERIFY(c);
        QCOMPARE(w.f.TreeViewDirs->DropHighlight(), c);
        for (const char *open : {"", "/a", "/a/b"})
            QVERIFY2(node(w.f, root_ + QLatin1String(open))->isExpanded(), open);
        QCOMPARE(childTexts(node(w.f, root_ + QStringLiteral("/a"))),
                 (QStringList{QStringLiteral("b"), QStringLiteral("other")}));
        // Two rows, one.txt and two.txt.
        QCOMPARE(w.st.DBArr.UpperBound(1), 2);
        // bSubDirs was set before the call; as on a click, ShowFolder turns the recursive listing
        // off.
        QVERIFY(!w.st.bSubDirs); // as a click: the recursive listing is off
        QVERIFY(!w.f.chkSubDirs->isChecked());
        QCOMPARE(w.st.strStatus, key + QStringLiteral("*.* (2 Rows/0.0 KB)"));
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }

    void aDriveIsListedAndOpened()
    {
        Form w;
        // Only folders are listed, so root_'s folders a and x give two rows.
        w.st.bShowDirs = true;
        addDrives(w.f, {root_});
        ShowFolder(w.f.List(), root_);
        QCOMPARE(w.st.strCurDir, root_ + u'/');
        QVERIFY(node(w.f, root_)->isExpanded());
        QCOMPARE(w.st.DBArr.UpperBound(1), 2);
    }

    void aFolderMadeAfterItsParentWasLoaded()
    {
        Form w;
        w.st.bShowFiles = true;
        addDrives(w.f, {root_});
        ShowFolder(w.f.List(), root_ + QStringLiteral("/x"));
        QVERIFY(node(w.f, root_)->isExpanded());
        // later is made after root_ was loaded, so its node must be made when the folder is shown.
        mk(root_, QStringLiteral("later/deeper"));
        touch(root_ + QStringLiteral("/later/deeper/f.txt"));
        ShowFolder(w.f.List(), root_ + QStringLiteral("/later/deeper"));
        QVERIFY(node(w.f, root_ + QStringLiteral("/later/deeper")));
        QCOMPARE(w.st.strCurDir, root_ + QStringLiteral("/later/deeper/"));
        QCOMPARE(w.st.DBArr.UpperBound(1), 1);
    }

    void aMissingFolderListsNothingAndSaysSo()
    {
        Form w;
        w.st.bShowFiles = true;
        addDrives(w.f, {root_});
        testsupport::MsgBoxRecorder boxes;
        const QString missing = root_ + QStringLiteral("/a/gone");
        // A missing folder is still taken as the current folder: zero rows, a status for it, no
        // marked node and no message box.
        ShowFolder(w.f.List(), missing);
        QCOMPARE(w.st.strCurDir, missing + u'/');
        QCOMPARE(w.st.DBArr.UpperBound(1), 0);
        QCOMPARE(w.st.strStatus, missing + QStringLiteral("/*.* (0 Rows/0.0 KB)"));
        QCOMPARE(w.f.TreeViewDirs->DropHighlight(), nullptr);
        QVERIFY(boxes.calls.isEmpty());
    }

private:
    int n_ = 0;
};

QTEST_MAIN(TestShowFolder)
#include "tst_showfolder.moc"
