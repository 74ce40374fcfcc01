// The program without a mouse: folders chosen with the arrow keys, rows
// copied and selected with the usual keys, print and save by shortcut, and
// every toolbar command reached from the keyboard.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/ListRefresh.h"
#include "settings/RegistryApi.h"
#include "support/ListWindow.h"
#include "support/TestSupport.h"
#include "tree/DirTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

const QDateTime kTime(QDate(2003, 9, 9), QTime(14, 35, 12));

// The private settings home comes first: the window reads its settings when made.
struct Window : private testsupport::TempXdg, testsupport::ListWindow
{
};

} // namespace

class TestKeyAccess : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_; // sub a, b, c; each with files; top level: one, two, three
    QString root() const { return dir_.path() + u'/'; }

    void makeFile(const QString &path, int bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(kTime, QFileDevice::FileModificationTime));
    }

    // The temp folder as a top-level node with its three folders below.
    void addTree(DirTree *tree, bool withChildren = true)
    {
        tree->Add(QString(), DirTree::tvwFirst, root(), dir_.path(), QStringLiteral("Fixed"));
        tree->SetSorted(tree->Node(root()), true);
        if (withChildren) {
            for (const char *sub : {"a", "b", "c"})
                tree->Add(root(), DirTree::tvwChild, root() + QLatin1String(sub) + u'/',
                          QString::fromLatin1(sub), QStringLiteral("CF"));
            tree->Node(root())->setExpanded(true);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        makeFile(dir_.filePath(QStringLiteral("one.txt")), 2048);
        makeFile(dir_.filePath(QStringLiteral("two.txt")), 3072);
        makeFile(dir_.filePath(QStringLiteral("three.txt")), 1024);
        int files = 1;
        for (const char *sub : {"a", "b", "c"}) {
            QVERIFY(QDir(dir_.path()).mkdir(QString::fromLatin1(sub)));
            for (int i = 0; i < files; ++i)
                makeFile(dir_.filePath(QStringLiteral("%1/f%2.txt").arg(QLatin1String(sub)).arg(i)),
                         100);
            ++files; // a: 1 file, b: 2, c: 3
        }
    }

    void cleanup() { reg::CloseStore(); }

    // Arrow keys move through the folders; only the folder where they rest is
    // listed, once, and the focus stays in the tree.
    void arrowKeysListTheFolderTheyRestOn()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        DirTree *tree = w.f.TreeViewDirs;
        addTree(tree);
        QSignalSpy chosen(tree, &DirTree::KeyboardChoice);
        tree->setCurrentItem(tree->Node(root()));
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        chosen.clear();

        // A held key: three moves in a row, no pause between them.
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(DirTree::Key(tree->currentItem()), root() + QStringLiteral("c/"));
        QVERIFY(w.st.strCurDir.isEmpty()); // nothing listed while the keys move
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), root() + QStringLiteral("c/"));
        QCOMPARE(w.st.strCurDir, root() + QStringLiteral("c/"));
        QCOMPARE(w.st.strStatus, root() + QStringLiteral("c/*.* (3 Rows/0.3 KB)"));
        QCOMPARE(w.f.FileGrid->model()->rowCount(), 3);
        QCOMPARE(tree->DropHighlight(), tree->Node(root() + QStringLiteral("c/")));
        QVERIFY(tree->hasFocus());
        QTest::qWait(2 * DirTree::kKeyRestMs);
        QCOMPARE(chosen.size(), 1);

        // Up one: listed after the pause, as a click would list it.
        QTest::keyClick(tree, Qt::Key_Up);
        QTRY_COMPARE(w.st.strCurDir, root() + QStringLiteral("b/"));
        QCOMPARE(w.f.FileGrid->model()->rowCount(), 2);
        QVERIFY(!w.f.chkSubDirs->isChecked());
    }

    // A folder whose subfolders are not loaded opens with Right, as a drive
    // opens on its first click.
    void rightOpensAnUnloadedNode()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        DirTree *tree = w.f.TreeViewDirs;
        addTree(tree, false);
        QTreeWidgetItem *top = tree->Node(root());
        QCOMPARE(top->childCount(), 0);
        tree->setCurrentItem(top);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
        top = tree->Node(root());
        QVERIFY(top);
        QCOMPARE(top->childCount(), 3);
        QVERIFY(top->isExpanded());
        QVERIFY(tree->Contains(root() + QStringLiteral("b/")));
    }

    // Ctrl+C in the grid puts the selected rows on the clipboard as the Copy
    // command does (not one cell); Ctrl+A selects every row.
    void copyAndSelectAllInTheGrid()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(root());
        FileGrid *grid = w.f.FileGrid;
        QCOMPARE(grid->model()->rowCount(), 3); // one, three, two
        grid->setFocus();
        grid->selectionModel()->clearSelection();
        grid->selectRow(0);
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QString date = grid->model()->index(0, 1).data().toString();
        QCOMPARE(date, QStringLiteral("9 Sep 2003 14:35:12"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("one.txt\t9 Sep 2003 14:35:12\t2.00\r\n"
                                "two.txt\t9 Sep 2003 14:35:12\t3.00\r\n"));

        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->SelectedRows(), QList<qint64>({1, 2, 3}));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QString all = QGuiApplication::clipboard()->text();
        QCOMPARE(all.count(QStringLiteral("\r\n")), 3);
        // The same text as the toolbar's Copy command.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w.f.ButtonAction(QStringLiteral("Copy"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), all);
    }

    // Ctrl+P opens the print preview, Ctrl+S saves the list file; the menus
    // and the tooltips show those keys; while a refresh locks the toolbar,
    // the keys do nothing.
    void printAndSaveShortcuts()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(root());
        QCOMPARE(w.f.ButtonAction(QStringLiteral("Print"))->toolTip(),
                 QStringLiteral("Print file list (Ctrl+P)"));
        QCOMPARE(w.f.ButtonAction(QStringLiteral("File"))->toolTip(),
                 QStringLiteral("Save as File (Ctrl+S)"));
        QCOMPARE(w.f.MenuAction("Print", "Print")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+P")));
        QCOMPARE(w.f.MenuAction("File", "File")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+S")));

        w.f.FileGrid->setFocus();
        QString seen;
        {
            QTimer poll;
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, [&] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    seen = QString::fromLatin1(modal->metaObject()->className());
                    modal->close();
                }
            });
            poll.start();
            QTest::keyClick(w.f.FileGrid, Qt::Key_P, Qt::ControlModifier);
        }
        QCOMPARE(seen, QStringLiteral("QPrintPreviewDialog"));

        const QString listFile = root() + QStringLiteral("  DirListFile.txt");
        QVERIFY(!QFile::exists(listFile));
        w.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.f.FileGrid->setFocus();
        w.f.Toolbar1->setEnabled(false); // as during a refresh
        QTest::keyClick(w.f.FileGrid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!QFile::exists(listFile));
        w.f.Toolbar1->setEnabled(true);
        w.f.FileGrid->setFocus();
        QTest::keyClick(w.f.FileGrid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(listFile));
        QVERIFY(QFile::remove(listFile));
    }

    // Tab reaches every toolbar button; Space presses it, Down opens its menu.
    void toolbarReachedByKeyboard()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(root());
        QList<QWidget *> buttons;
        for (QToolBar *bar : {w.f.Toolbar1, w.f.Toolbar2}) {
            for (QAction *a : bar->actions()) {
                if (!a->data().toString().isEmpty())
                    buttons << bar->widgetForAction(a);
            }
        }
        QCOMPARE(buttons.size(), 10);
        // Walk the Tab chain from the pattern box all the way round.
        w.f.txtPattern->setFocus();
        QList<QWidget *> reached;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        for (QWidget *b : buttons)
            QVERIFY2(reached.contains(b), qPrintable(b->accessibleName() + b->objectName()));

        auto *copy = qobject_cast<QToolButton *>(
            w.f.Toolbar1->widgetForAction(w.f.ButtonAction(QStringLiteral("Copy"))));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        copy->setFocus();
        QTest::keyClick(copy, Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 3);

        auto *print = qobject_cast<QToolButton *>(
            w.f.Toolbar1->widgetForAction(w.f.ButtonAction(QStringLiteral("Print"))));
        print->setFocus();
        QString popup;
        QTimer::singleShot(50, [&] {
            if (QWidget *p = QApplication::activePopupWidget()) {
                popup = p->objectName();
                p->close();
            }
        });
        QTest::keyClick(print, Qt::Key_Down);
        QCOMPARE(popup, QStringLiteral("PrintMenu"));
    }

    // The design's keys keep their meaning next to the new ones.
    void designKeysKeepTheirMeaning()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(root());
        w.f.txtPattern->setFocus();
        w.f.txtPattern->setText(QStringLiteral("t*"));
        QTest::keyClick(w.f.txtPattern, Qt::Key_Return);
        QCOMPARE(w.st.strStatus, root() + QStringLiteral("t* (2 Rows/4.0 KB)"));
        w.f.txtPattern->setText(QStringLiteral("*.*"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); // the grid, after the refresh
        QCOMPARE(w.st.strStatus, root() + QStringLiteral("*.* (3 Rows/6.0 KB)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(w.st.bNoTreeSave);
        QVERIFY(!w.st.bGoOn);
    }
};

// The dates are pinned in the C locale's formats.
int main(int argc, char **argv)
{
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QApplication app(argc, argv);
    TestKeyAccess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyaccess.moc"
