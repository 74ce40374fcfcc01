// Copy, save and mail yield to the window while they build their text. A
// click on a column header, on another folder or on a list option during such
// a yield must change nothing under them: each output is compared with the
// same command run undisturbed, and the list, the listed folder and the
// options are as they were.

#include "RecordingHandler.h"
#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "output/ListText.h"
#include "platform/Drives.h"
#include "platform/EventYield.h"
#include "settings/RegistryApi.h"
#include "support/TestSupport.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolBar>
#include <QtTest>

namespace {
constexpr int kRows = 300;

struct Window
{
    ProgramState st;
    frmLystrand f{st};
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}
} // namespace

class TestOutputSteady : public QObject
{
    Q_OBJECT

private:
    testsupport::TempXdg *xdg_ = nullptr;
    QString mailRecord_;
    QTemporaryDir root_;
    QString a_; // the listed folder, with a trailing "/"
    QString b_; // another folder in the tree

    QTreeWidgetItem *nodeOf(Window &w, const QString &key) { return w.f.TreeViewDirs->Node(key); }

    // What the command hands out: the clipboard's text, the list file, the mail.
    QByteArray run(Window &w, const QString &command)
    {
        const qsizetype before = testhandler::recordedStarts(mailRecord_).size();
        w.f.ButtonAction(command)->trigger();
        if (command == u"Copy")
            return QGuiApplication::clipboard()->text().toUtf8();
        if (command == u"File")
            return readAll(a_ + ListFileName());
        [&] { QTRY_COMPARE(testhandler::recordedStarts(mailRecord_).size(), before + 1); }();
        return testhandler::recordedStarts(mailRecord_).last().join(u'\n').toUtf8();
    }

    // A real mouse click, as the user would make it.
    void disturb(Window &w, const QString &kind)
    {
        if (kind == u"header") {
            QHeaderView *h = w.f.FileGrid->horizontalHeader();
            QTest::mouseClick(
                h->viewport(), Qt::LeftButton, {},
                QPoint(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2));
        } else if (kind == u"folder") {
            DirTree *tree = w.f.TreeViewDirs;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(nodeOf(w, b_)).center());
        } else {
            QTest::mouseClick(w.f.chkShowDirs, Qt::LeftButton);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        xdg_ = new testsupport::TempXdg;
        testhandler::isolateSystemApps(*xdg_);
        mailRecord_ = testhandler::installRecordingHandler(
            *xdg_, QStringLiteral("rec-mail"), {QStringLiteral("x-scheme-handler/mailto")},
            QStringLiteral("%u"));
        // Names ascending, sizes and times descending: each sort order differs.
        a_ = root_.path() + QStringLiteral("/A/");
        b_ = root_.path() + QStringLiteral("/B/");
        QVERIFY(QDir().mkpath(a_) && QDir().mkpath(b_));
        const QDateTime t0(QDate(2003, 9, 9), QTime(14, 35, 12));
        for (int i = 0; i < kRows; ++i) {
            QFile f(a_ + QStringLiteral("f%1.txt").arg(i, 3, 10, QChar(u'0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray((kRows - i) * 10, 'x'));
            QVERIFY(f.setFileTime(t0.addSecs(-i * 60), QFileDevice::FileModificationTime));
        }
        QFile other(b_ + QStringLiteral("other.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase() { delete xdg_; }

    void cleanup()
    {
        platform::SetYieldHook({});
        QFile::remove(a_ + ListFileName());
        QFile::remove(b_ + ListFileName());
        reg::CloseStore();
    }

    void clickDuringOutput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("click");
        for (const char *command : {"Copy", "File", "Email"})
            for (const char *click : {"header", "folder", "option"})
                QTest::addRow("%s, %s click", command, click)
                    << QString::fromLatin1(command) << QString::fromLatin1(click);
    }

    void clickDuringOutput()
    {
        QFETCH(QString, command);
        QFETCH(QString, click);
        Window w;
        {
            const QSignalBlocker quiet(w.f.chkShowFiles);
            w.f.chkShowFiles->setChecked(true);
            w.st.bShowFiles = true;
        }
        GetSysDrives(w.st, *w.f.TreeViewDirs,
                     {platform::DriveInfo{root_.path(), 2, QStringLiteral("ext4"), {}}});
        w.f.TreeViewDirs->SetExpanded(nodeOf(w, root_.path() + u'/'), true);
        QVERIFY(nodeOf(w, b_));
        w.f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.f));
        w.st.strCurDir = a_;
        FillFileGrid(w.f.List(), a_);
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(kRows));

        const QByteArray undisturbed = run(w, command);
        QVERIFY(undisturbed.contains("f000.txt"));
        const qint64 rowsBefore = w.st.DBArr.UpperBound(1);
        const QString firstBefore = w.st.DBArr.NameCell(1);

        int yields = 0;
        bool clicked = false;
        platform::SetYieldHook([&] {
            if (++yields == kRows / 4 && !clicked) {
                clicked = true;
                disturb(w, click);
            }
        });
        const QByteArray disturbed = run(w, command);
        platform::SetYieldHook({});
        QVERIFY(clicked);
        QCOMPARE(disturbed, undisturbed);

        // The list, the folder and the options are the ones the command started with.
        QCOMPARE(w.st.strCurDir, a_);
        QCOMPARE(w.st.iSortCol, 1);
        QCOMPARE(w.st.iSortOrder, 0);
        QVERIFY(!w.st.bShowDirs);
        QVERIFY(!w.f.chkShowDirs->isChecked());
        QCOMPARE(w.st.DBArr.UpperBound(1), rowsBefore);
        QCOMPARE(w.st.DBArr.NameCell(1), firstBefore);
        QVERIFY(!QFile::exists(b_ + ListFileName()));
        // Usable again once the output is done.
        QVERIFY(!w.st.bBusy);
        for (QWidget *c :
             {static_cast<QWidget *>(w.f.TreeViewDirs), static_cast<QWidget *>(w.f.FileGrid),
              static_cast<QWidget *>(w.f.Toolbar1), static_cast<QWidget *>(w.f.chkShowDirs)})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));

        // The same click outside an output does take effect.
        disturb(w, click);
        if (click == u"header")
            QCOMPARE(w.st.iSortCol, 3);
        else if (click == u"folder")
            QCOMPARE(w.st.strCurDir, b_);
        else
            QVERIFY(w.st.bShowDirs);
    }
};

QTEST_MAIN(TestOutputSteady)
#include "tst_outputsteady.moc"
