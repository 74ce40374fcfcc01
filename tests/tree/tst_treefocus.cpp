// Expanding and collapsing with the arrow keys: the tree is disabled while it
// loads, which moves the keyboard focus away; when the load ends the focus is
// back in the tree, so the next key moves there. Where the load itself sends
// the focus elsewhere (the listed folder's node went), that stands.

#include "tree/TreeTestUtil.h"

#include "filelist/FileGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace treetest;

class TestTreeFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowKeysKeepTheFocusInTheTree()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        mk(root, QStringLiteral("a/a1/deep"));
        mk(root, QStringLiteral("b"));
        Form w;
        addDrives(w.f, {root});
        DirTree *tree = w.f.TreeViewDirs;
        tree->SetExpanded(node(w.f, root), true);
        w.f.show();
        w.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        tree->setFocus();
        tree->setCurrentItem(node(w.f, root + QStringLiteral("/a")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));

        // Right opens "a" (a load), Down then moves to its child in the tree.
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(node(w.f, root + QStringLiteral("/a"))->isExpanded());
        QVERIFY(tree->isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(tree->currentItem(), node(w.f, root + QStringLiteral("/a/a1")));

        // Left on the child goes to "a", Left again closes it (a load).
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(!node(w.f, root + QStringLiteral("/a"))->isExpanded());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(tree->currentItem(), node(w.f, root + QStringLiteral("/b")));
    }

    // Closing a node above the listed folder drops that folder's node: its
    // mark goes, and the focus goes to the pattern box, not back to the tree.
    void listedFolderGoneSendsFocusToPattern()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        mk(root, QStringLiteral("a/a1"));
        Form w;
        addDrives(w.f, {root});
        DirTree *tree = w.f.TreeViewDirs;
        tree->SetExpanded(node(w.f, root), true);
        tree->SetExpanded(node(w.f, root + QStringLiteral("/a")), true);
        w.st.strCurDir = root + QStringLiteral("/a/a1/");
        w.f.show();
        w.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        tree->setFocus();
        tree->setCurrentItem(node(w.f, root));
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(!node(w.f, root + QStringLiteral("/a/a1")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.f.txtPattern));
    }
};

QTEST_MAIN(TestTreeFocus)
#include "tst_treefocus.moc"
