/*
 * GUI tests for double clicks on the file grid of a frmLystrand window: a folder row does nothing,
 * a hidden or deleted file gives a critical "File can not be accessed!" box, a text file is opened
 * through a recording handler, a file with no handler gives "No association found!", and a click
 * below the rows opens nothing. A further case checks that no grid cell can be edited.
 * initTestCase builds a private XDG tree with only the rec-text program for text/plain. Launches
 * go to one shared record file, so each case compares against the count it read before starting.
 */
#include "FileListTestMain.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "output/RecordingHandler.h"
#include "platform/MousePointer.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

using platform::MsgIcon;

namespace {

// Creates or truncates the file and writes the given bytes.
void makeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// A visible window that already lists folder, as the user would see it after a refresh.
struct Window
{
    ProgramState st;
    frmLystrand f{st};
    explicit Window(const QString &folder, bool subDirs = false)
    {
        st.bShowFiles = true;
        st.bShowDirs = true;
        st.bSubDirs = subDirs;
        // The blockers keep their handlers from firing while the check boxes are set to match the
        // state flags.
        const QSignalBlocker b1(f.chkShowFiles), b2(f.chkShowDirs), b3(f.chkSubDirs);
        f.chkShowFiles->setChecked(true);
        f.chkShowDirs->setChecked(true);
        f.chkSubDirs->setChecked(subDirs);
        f.show();
        st.strCurDir = folder;
        FillFileGrid(f.List(), folder);
    }
    // Grid rows are 0-based, one row ahead of DBArr (grid row r is store row r+1); returns -1 when
    // no row has that name.
    int gridRow(const QString &name) const
    {
        const QAbstractItemModel *m = f.FileGrid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toString() == name)
                return r;
        }
        return -1;
    }
    // A double click on the row's name cell, as the user makes it.
    bool doubleClick(const QString &name)
    {
        const int row = gridRow(name);
        if (row < 0)
            return false;
        f.FileGrid->scrollTo(f.FileGrid->model()->index(row, 0));
        const QRect cell = f.FileGrid->visualRect(f.FileGrid->model()->index(row, 0));
        QTest::mouseDClick(f.FileGrid->viewport(), Qt::LeftButton, {}, cell.center());
        return true;
    }
};

} // namespace

class TestGridEvents : public QObject
{
    Q_OBJECT

    testsupport::TempXdg *xdg_ = nullptr;
    QString record_;
    QTemporaryDir dir_;
    // Ends with a slash, so folder() + name is the path the program must receive.
    QString folder() const { return dir_.path() + u'/'; }

private Q_SLOTS:
    void initTestCase()
    {
        // GIO reads the associations once per process: the private tree is
        // complete before the first look-up. Only plain text has a program.
        xdg_ = new testsupport::TempXdg;
        // System applications are hidden before the handler is installed, so that rec-text is the
        // only program found for plain text.
        testhandler::isolateSystemApps(*xdg_);
        record_ = testhandler::installRecordingHandler(*xdg_, QStringLiteral("rec-text"),
                                                       {QStringLiteral("text/plain")},
                                                       QStringLiteral("%f"));
        QVERIFY(dir_.isValid());
        makeFile(dir_.filePath("notes one.txt"), "plain words\n");
        makeFile(dir_.filePath(".secret"), "plain words\n");
        // Binary bytes under an unknown extension, so no installed program handles the file.
        makeFile(dir_.filePath("blob.qqq"), QByteArray("\x00\x01\x02\xff\xfe", 5));
        QVERIFY(QDir(dir_.path()).mkpath("Sub"));
        makeFile(dir_.filePath("Sub/inner.txt"), "more words\n");
    }

    void cleanupTestCase() { delete xdg_; }

    // opensWithProgram leaves a busy pointer until the mouse moves, so each case resets it.
    void cleanup() { platform::SetPointer(platform::Pointer::Default); }

    void folderRowDoesNothing_data()
    {
        QTest::addColumn<bool>("subDirs");
        QTest::newRow("folder only") << false;
        QTest::newRow("search in subdirs") << true;
    }

    void folderRowDoesNothing()
    {
        QFETCH(bool, subDirs);
        testsupport::MsgBoxRecorder boxes;
        const qsizetype starts = testhandler::recordedStarts(record_).size();
        Window w(folder(), subDirs);
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        // Folder rows start with a space.
        QVERIFY(w.doubleClick(QStringLiteral(" Sub")));
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(platform::CurrentPointer(), platform::Pointer::Default);
        QCOMPARE(testhandler::recordedStarts(record_).size(), starts);
    }

    void notAccessible_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("hidden file") << ".secret" << false;
        QTest::newRow("deleted after listing") << "gone.txt" << true;
    }

    void notAccessible()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleteFirst);
        // gone.txt is created for both rows, so the "deleted after listing" row can remove it once
        // the listing exists; it is removed again at the end.
        makeFile(dir_.filePath("gone.txt"), "soon gone\n");
        testsupport::MsgBoxRecorder boxes;
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        QVERIFY(w.gridRow(name) >= 0);
        if (deleteFirst)
            QVERIFY(QFile::remove(dir_.filePath(name)));
        QVERIFY(w.doubleClick(name));
        QCOMPARE(boxes.texts(), QStringList{"File can not be accessed!"});
        QCOMPARE(boxes.calls.first().icon, MsgIcon::Critical);
        QFile::remove(dir_.filePath("gone.txt"));
    }

    // The program gets the listed folder plus the row's relative name.
    void opensWithProgram_data()
    {
        QTest::addColumn<bool>("subDirs");
        QTest::addColumn<QString>("name");
        QTest::newRow("in the folder") << false << "notes one.txt";
        QTest::newRow("in a subfolder") << true << "Sub/inner.txt";
    }

    void opensWithProgram()
    {
        QFETCH(bool, subDirs);
        QFETCH(QString, name);
        testsupport::MsgBoxRecorder boxes;
        const qsizetype starts = testhandler::recordedStarts(record_).size();
        Window w(folder(), subDirs);
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        QVERIFY(w.doubleClick(name));
        QTRY_COMPARE(testhandler::recordedStarts(record_).size(), starts + 1);
        // A single argument: the full path built from the listed folder and the row's relative
        // name, as %f gives it.
        QCOMPARE(testhandler::recordedStarts(record_).last(), QStringList{folder() + name});
        QCOMPARE(boxes.texts(), QStringList{});
        // Busy while the program starts, until the mouse moves over the grid.
        QCOMPARE(platform::CurrentPointer(), platform::Pointer::Busy);
        QTest::mouseMove(w.f.FileGrid->viewport(), QPoint(5, 5));
        QTest::mouseMove(w.f.FileGrid->viewport(), QPoint(8, 8));
        QCOMPARE(platform::CurrentPointer(), platform::Pointer::Default);
    }

    void blankAreaBelowRowsOpensNothing()
    {
        testsupport::MsgBoxRecorder boxes;
        const qsizetype starts = testhandler::recordedStarts(record_).size();
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        // A text file is the current row; then a double click below the last row.
        const int row = w.gridRow(QStringLiteral("notes one.txt"));
        QVERIFY(row >= 0);
        w.f.FileGrid->setCurrentIndex(w.f.FileGrid->model()->index(row, 0));
        // Three pixels above the bottom of the viewport, which the check below confirms is under
        // no row.
        const int below = w.f.FileGrid->viewport()->height() - 3;
        QVERIFY(!w.f.FileGrid->indexAt(QPoint(10, below)).isValid());
        QTest::mouseDClick(w.f.FileGrid->viewport(), Qt::LeftButton, {}, QPoint(10, below));
        // Gives a wrongly started program time to show up in the record before the count is
        // compared.
        QTest::qWait(200);
        QCOMPARE(testhandler::recordedStarts(record_).size(), starts);
        QCOMPARE(boxes.texts(), QStringList{});
    }

    void noAssociation()
    {
        testsupport::MsgBoxRecorder boxes;
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        QVERIFY(w.doubleClick(QStringLiteral("blob.qqq")));
        QCOMPARE(boxes.texts(), QStringList{"No association found!"});
        QCOMPARE(boxes.calls.first().icon, MsgIcon::None);
    }

    void cellsCannotBeEdited()
    {
        Window w(folder());
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        QAbstractItemModel *m = w.f.FileGrid->model();
        const int row = w.gridRow(QStringLiteral("notes one.txt"));
        QVERIFY(row >= 0);
        // Every one of the three columns refuses both the edit flag and setData.
        for (int c = 0; c < 3; ++c) {
            const QModelIndex i = m->index(row, c);
            QVERIFY(!(m->flags(i) & Qt::ItemIsEditable));
            QVERIFY(!m->setData(i, QStringLiteral("changed")));
        }
        const QModelIndex name = m->index(row, 0);
        w.f.FileGrid->setCurrentIndex(name);
        w.f.FileGrid->setFocus();
        QTest::keyClick(w.f.FileGrid, Qt::Key_F2);
        QTest::keyClicks(w.f.FileGrid, QStringLiteral("xyz"));
        // Expects the warning Qt prints when edit() is asked for a cell that cannot be edited.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        w.f.FileGrid->edit(name);
        QVERIFY(w.f.FileGrid->viewport()->findChildren<QLineEdit *>().isEmpty());
        QCOMPARE(m->index(row, 0).data().toString(), QStringLiteral("notes one.txt"));
        // Neither the grid nor the store's name cell has changed.
        QCOMPARE(w.st.DBArr.NameCell(row + 1), QStringLiteral("notes one.txt"));
    }
};

FILELIST_TEST_MAIN(TestGridEvents)
#include "tst_gridevents.moc"
