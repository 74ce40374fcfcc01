// Saving the tree state on exit and restoring it at start, against real
// folders and a real store in a private config home.

#include "settings/RegistryTestUtil.h"
#include "support/StoredSettings.h"
#include "tree/TreeTestUtil.h"

#include "app/Keyboard.h"
#include "app/StatusText.h"
#include "filelist/FileGrid.h"
#include "filelist/ListControls.h"
#include "platform/TermSignals.h"
#include "settings/SettingsLoad.h"
#include "settings/TreeState.h"
#include "settings/modRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

using namespace treetest;
using testsupport::storedRecords;
using testsupport::storedValue;

namespace {

// Full path of the nth tree record, a subkey of LastDir; records are numbered from 1.
QString recordPath(int n)
{
    return SettingsKey() + QStringLiteral("\\LastDir\\") + QString::number(n);
}

// This value holds the last current folder, while the numbered records sit beneath it.
QString lastDirPath()
{
    return SettingsKey() + QStringLiteral("\\LastDir");
}

// Writes the records under consecutive numbers starting at `first`; a `first` above the next free
// number leaves a gap.
void writeRecords(const QStringList &recs, int first = 1)
{
    for (int i = 0; i < recs.size(); ++i)
        QVERIFY(RegWrite(recordPath(first + i), recs[i], 1));
}

// Builds a record text as the save writes it: an empty parent gives relationship 0, any other
// parent gives 4; nothing is escaped here, so callers pass names already escaped.
QString rec(const QString &parent, const QString &key, const QString &text, const QString &image,
            const QString &expanded)
{
    return QStringList{parent, parent.isEmpty() ? QStringLiteral("0") : QStringLiteral("4"),
                       key,    text,
                       image,  expanded}
        .join(u'|');
}

// The name column of the file list, rows 1 to Count(1), in order.
QStringList listedNames(const ProgramState &st)
{
    QStringList out;
    for (qint64 r = 1; r <= st.DBArr.Count(1); ++r)
        out << st.DBArr.NameCell(r);
    return out;
}

// In a child process: expands the drive, then saves and dies by SIGKILL at the
// given yield of the save (0: never).
int saveChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[2]);
    // 0 means never; n means the nth yield while the hook lives.
    const int killAt = QByteArray(argv[3]).toInt();
    Form w;
    // A message would wait for an answer that never comes: report it and fail.
    platform::SetMsgBoxHook([](const platform::MsgBoxCall &c) {
        std::fprintf(stderr, "message: %s\n", qPrintable(c.text));
        // _Exit ends the process at once with code 3, without running the save or any destructor,
        // and the parent sees a failure.
        std::_Exit(3);
    });
    w.f.LoadSettings();
    addDrives(w.f, {root});
    // Expanding the drive loads its folders, so the save has many records to write.
    w.f.TreeViewDirs->SetExpanded(node(w.f, root), true);
    w.st.strCurDir = root + u'/';
    int yields = 0;
    // SIGKILL cannot be caught, so the process ends in the middle of the save without any cleanup
    // of its own.
    YieldHook hook([&] {
        if (killAt > 0 && ++yields == killAt)
            std::raise(SIGKILL);
    });
    // The parent checks this count is above 200, so the kill point falls well inside a long save.
    std::printf("%d\n", w.f.TreeViewDirs->NodeCount());
    std::fflush(stdout);
    w.f.Form_Unload();
    return 0;
}

// In a child process: expands the drive, shows the window and waits for the
// end of the session (a SIGTERM from the test).
int termChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[2]);
    Form w;
    platform::SetMsgBoxHook([](const platform::MsgBoxCall &c) {
        std::fprintf(stderr, "message: %s\n", qPrintable(c.text));
        std::_Exit(3);
    });
    // A SIGTERM closes the form, so the session ends through the normal close and its save.
    platform::CloseOnTermSignals(&w.f);
    w.f.LoadSettings();
    addDrives(w.f, {root});
    w.f.TreeViewDirs->SetExpanded(node(w.f, root), true);
    w.st.strCurDir = root + u'/';
    w.f.show();
    // A zero-delay timer fires only once the event loop runs, so "ready" comes after the window is
    // shown and the tree is built.
    QTimer::singleShot(0, [&] {
        std::printf("ready %d\n", w.f.TreeViewDirs->NodeCount());
        std::fflush(stdout);
    });
    return app.exec();
}

// The tree, grid and boxes of a front end other than the main window.
struct BareControls : StatusOutput
{
    ProgramState st;
    QWidget host;
    // The widgets are children of host and are deleted with it.
    DirTree *tree = new DirTree(&host);
    ::FileGrid *grid = new ::FileGrid(&host);
    QLineEdit *pattern = new QLineEdit(QStringLiteral("*.*"), &host);
    QCheckBox *subDirs = new QCheckBox(&host);
    QCheckBox *showDirs = new QCheckBox(&host);
    QCheckBox *showFiles = new QCheckBox(&host);
    // Every status text set, in order; the tests read the last.
    QStringList bar;
    ListControls list{st, *this, *tree, *grid, *pattern, *subDirs, {tree, grid}};
    // The grid lists from the state's file store; LoadRegs then loads the options into the two
    // boxes, with a callback that does nothing.
    BareControls()
    {
        grid->SetStore(&st.DBArr);
        LoadRegs(
            st, [] {}, *showDirs, *showFiles);
    }
    // This front end has no title to set.
    void SetCaption(const QString &) override {}
    void SetStatusBarText(const QString &text) override { bar << text; }
};

} // namespace

class TestTreeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveAndRestartRoundTrip();
    void roundTripWithoutWindow();
    void deletedFoldersSkipped();
    void badRecordEndsRestore_data();
    void badRecordEndsRestore();
    void recordsUpToGap();
    void escDuringRestore_data();
    void escDuringRestore();
    void killDuringSaveKeepsOldTree();
    void moreRecordsThan16Bits();
    void unwritableStoreOneMessage();
    void endOfSessionSaves();

private:
    std::unique_ptr<regtest::FreshStore> store_;
    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;
    QString root_;
};

// Each test gets an empty store, its own temporary folder as the drive root, and a fresh box
// recorder.
void TestTreeState::init()
{
    store_ = std::make_unique<regtest::FreshStore>();
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = tmp_->path();
    boxes_ = std::make_unique<testsupport::MsgBoxRecorder>();
}

void TestTreeState::cleanup()
{
    boxes_.reset();
    tmp_.reset();
    store_.reset();
}

void TestTreeState::saveAndRestartRoundTrip()
{
    // Names with a bar, a "%" and an escape lookalike make the save escape fields; listed.txt
    // gives B one file to list.
    mk(root_, QStringLiteral("A/B/b1/deep"));
    mk(root_, QStringLiteral("A/pipe|name/x"));
    mk(root_, QStringLiteral("A/C"));
    mk(root_, QStringLiteral("100%/y"));
    mk(root_, QStringLiteral("x%7Cy"));
    touch(root_ + "/A/B/listed.txt");
    const QString other = mk(root_, QStringLiteral("Z"));

    QMap<QString, NodeInfo> before;
    QStringList listBefore;
    {
        Form w;
        w.f.LoadSettings();
        addDrives(w.f, {root_, other});
        // Clicking the root, then B, makes B the current folder, shown in the list and
        // highlighted.
        click(w.f, node(w.f, root_));
        node(w.f, root_ + "/A")->setExpanded(true);
        node(w.f, root_ + "/A/pipe|name")->setExpanded(true);
        click(w.f, node(w.f, root_ + "/A/B"));
        QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, root_ + "/A/B"));
        before = snapshot(*w.f.TreeViewDirs);
        listBefore = listedNames(w.st);
        QCOMPARE(listBefore, QStringList{"listed.txt"});
        // Closing the window runs the save.
        w.f.close();
    }
    QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), root_ + "/A/B/");
    const QStringList saved = storedRecords();
    // One record per node in the tree.
    QCOMPARE(saved.size(), before.size());
    QCOMPARE(saved.first(), rec(QString(), root_ + u'/', root_, QStringLiteral("Fixed"), "1"));
    // Names holding the separator or "%" are escaped; other records stay plain.
    QVERIFY(
        saved.contains(rec(root_ + "/A/", root_ + "/A/pipe%7Cname/", "pipe%7Cname", "CF", "1")));
    QVERIFY(saved.contains(rec(root_ + u'/', root_ + "/100%25/", "100%25", "CF", "0")));
    // The name "x%7Cy" has its "%" escaped, so it is stored as %257C and reads back as written.
    QVERIFY(saved.contains(rec(root_ + u'/', root_ + "/x%257Cy/", "x%257Cy", "CF", "0")));

    // A fresh window with the same drives: the restore must give back the same nodes and
    // expansion, current folder, highlight and file list.
    Form w;
    w.f.LoadSettings();
    addDrives(w.f, {root_, other});
    LoadTVfromReg(w.f.List());
    QCOMPARE(snapshot(*w.f.TreeViewDirs), before);
    QCOMPARE(w.st.strCurDir, root_ + "/A/B/");
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, root_ + "/A/B"));
    QCOMPARE(listedNames(w.st), listBefore);
    QVERIFY(node(w.f, root_ + "/A/pipe|name/x"));
    QVERIFY(boxes_->calls.isEmpty());
}

void TestTreeState::roundTripWithoutWindow()
{
    // A front end with its own tree, grid and boxes saves and restores the
    // tree through the same procedures as the main window.
    mk(root_, QStringLiteral("A/B"));
    mk(root_, QStringLiteral("A/C"));
    touch(root_ + "/A/B/listed.txt");
    const QString r = root_ + u'/';
    const QList<platform::DriveInfo> drives{{root_, 2, QStringLiteral("ext4"), QString()}};
    QMap<QString, NodeInfo> before;
    {
        BareControls b;
        GetSysDrives(b.st, *b.tree, drives);
        // Nodes are added directly, each marked sorted, rather than loaded by expanding.
        b.tree->SetSorted(b.tree->Add(r, DirTree::tvwChild, r + "A/", "A", "CF"), true);
        for (const QString name : {"B", "C"})
            b.tree->SetSorted(
                b.tree->Add(r + "A/", DirTree::tvwChild, r + "A/" + name + u'/', name, "CF"), true);
        b.tree->SetExpanded(b.tree->Node(r), true);
        b.tree->SetExpanded(b.tree->Node(r + "A/"), true);
        b.st.strCurDir = r + "A/B/";
        b.st.iSplitPos = 30;
        before = snapshot(*b.tree);
        // The save writes the split too, so LtRW holds 30.
        StoreTVinReg(b.st, b, *b.tree);
    }
    QCOMPARE(storedValue(QString(), QStringLiteral("LtRW")), QStringLiteral("30"));
    QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), r + "A/B/");
    // Records come parent before child, in tree order.
    QCOMPARE(storedRecords(),
             QStringList({rec(QString(), r, root_, "Fixed", "1"), rec(r, r + "A/", "A", "CF", "1"),
                          rec(r + "A/", r + "A/B/", "B", "CF", "0"),
                          rec(r + "A/", r + "A/C/", "C", "CF", "0")}));

    BareControls b;
    GetSysDrives(b.st, *b.tree, drives);
    // The restore works through this front end's ListControls, so the list, grid and status bar
    // are filled as in the window.
    LoadTVfromReg(b.list);
    QCOMPARE(snapshot(*b.tree), before);
    QCOMPARE(b.st.strCurDir, r + "A/B/");
    QCOMPARE(b.tree->DropHighlight(), b.tree->Node(r + "A/B/"));
    QCOMPARE(listedNames(b.st), QStringList{"listed.txt"});
    QCOMPARE(b.grid->model()->rowCount(), 1);
    // The status text is the folder with its pattern, then the row count and size.
    QCOMPARE(b.bar.last(), r + "A/B/*.* (1 Row/0.0 KB)");
    QVERIFY(boxes_->calls.isEmpty());
}

void TestTreeState::deletedFoldersSkipped()
{
    mk(root_, QStringLiteral("A/B/C"));
    mk(root_, QStringLiteral("A/keep"));
    mk(root_, QStringLiteral("Z"));
    const QString r = root_ + u'/';
    writeRecords({rec("", r, root_, "Fixed", "1"), rec(r, r + "A/", "A", "CF", "1"),
                  rec(r + "A/", r + "A/B/", "B", "CF", "1"),
                  rec(r + "A/B/", r + "A/B/C/", "C", "CF", "0"), rec(r, r + "Z/", "Z", "CF", "0")});
    QVERIFY(RegWrite(lastDirPath(), r + "A/B/", 1));
    // B and its child C go after their records were written.
    QVERIFY(QDir(root_ + "/A/B").removeRecursively());

    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    LoadTVfromReg(w.f.List());
    QVERIFY(node(w.f, root_)->isExpanded());
    QVERIFY(node(w.f, root_ + "/A")->isExpanded());
    // The records of B and of C below it are skipped without a message, while the later record Z
    // still restores.
    QCOMPARE(childTexts(node(w.f, root_ + "/A")), QStringList{"keep"});
    QVERIFY(node(w.f, root_ + "/Z"));
    QVERIFY(!node(w.f, root_ + "/A/B"));
    // The last folder is gone too: nothing listed, the hint shown, no message.
    QVERIFY(w.st.strCurDir.isEmpty());
    QCOMPARE(w.st.strStatus, QStringLiteral("Click on folder to show content"));
    QVERIFY(boxes_->calls.isEmpty());
    // The restore changes nothing in the store.
    QCOMPARE(storedRecords().size(), 5);
}

// Each row replaces record 2 between two good ones; "{r}" becomes the root path with its slash,
// and each message ends in 2, the number of the bad record.
void TestTreeState::badRecordEndsRestore_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");
    const QString m = QStringLiteral("modStd.LoadTVfromReg : ");
    QTest::newRow("five fields") << "{r}|4|{r}A/|A|CF" << m + "Subscript out of range : 2";
    QTest::newRow("relationship not a number") << "{r}|x|{r}A/|A|CF|0" << m + "Type mismatch : 2";
    QTest::newRow("relationship 7")
        << "{r}|7|{r}A/|A|CF|0" << m + "Invalid procedure call or argument : 2";
    // Relationship 2 fails as 7 does, though it is a number.
    QTest::newRow("relationship 2")
        << "{r}|2|{r}A/|A|CF|0" << m + "Invalid procedure call or argument : 2";
    QTest::newRow("expanded not a number") << "{r}|4|{r}A/|A|CF|y" << m + "Type mismatch : 2";
    QTest::newRow("parent not in the tree")
        << "{r}gone/|4|{r}A/|A|CF|0" << m + "Element not found : 2";
}

void TestTreeState::badRecordEndsRestore()
{
    QFETCH(QString, bad);
    QFETCH(QString, message);
    mk(root_, QStringLiteral("A"));
    mk(root_, QStringLiteral("Z"));
    const QString r = root_ + u'/';
    // The drive record, the bad record, then a good record for Z.
    writeRecords({rec("", r, root_, "Fixed", "0"), bad.replace(QStringLiteral("{r}"), r),
                  rec(r, r + "Z/", "Z", "CF", "0")});
    QVERIFY(RegWrite(lastDirPath(), r, 1));

    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    LoadTVfromReg(w.f.List());
    QCOMPARE(boxes_->texts(), QStringList{message});
    // Z comes after the bad record and is never restored: the restore stops at the bad one.
    QVERIFY(!node(w.f, root_ + "/Z"));
    // Neither the last folder nor the hint.
    QVERIFY(w.st.strCurDir.isEmpty());
    QVERIFY(w.st.strStatus.isEmpty());
}

void TestTreeState::recordsUpToGap()
{
    mk(root_, QStringLiteral("A/A1"));
    mk(root_, QStringLiteral("Z"));
    const QString r = root_ + u'/';
    const QString fourth = rec(r, r + "Z/", "Z", "CF", "0");
    // Expanded "2" is not 1: collapsed.
    writeRecords({rec("", r, root_, "Fixed", "0"), rec(r, r + "A/", "A", "CF", "2")});
    // Record 3 is missing, so record 4 lies beyond a gap.
    writeRecords({fourth}, 4);

    {
        Form w;
        addDrives(w.f, {root_});
        LoadTVfromReg(w.f.List());
        QVERIFY(boxes_->calls.isEmpty());
        // The drive and A only: reading stops at the first missing number.
        QCOMPARE(w.f.TreeViewDirs->NodeCount(), 2);
        QVERIFY(!node(w.f, root_ + "/A")->isExpanded());
        QVERIFY(!node(w.f, root_ + "/Z"));
        // Closing saves the tree as restored.
        w.f.close();
    }
    // The save replaces 1 and 2; record 4, beyond the gap, stays unread.
    QCOMPARE(storedRecords(),
             (QStringList{rec("", r, root_, "Fixed", "0"), rec(r, r + "A/", "A", "CF", "0")}));
    // The save does not touch record 4.
    QCOMPARE(storedValue(QStringLiteral("LastDir"), QStringLiteral("4")), fourth);
}

void TestTreeState::escDuringRestore_data()
{
    QTest::addColumn<bool>("driveExpanded");
    QTest::addColumn<QStringList>("driveChildren");
    // The first yield falls inside the drive's expansion: that load stops
    // early, and so does the restore.
    QTest::newRow("during an expansion") << true << QStringList{"c0", "c1"};
    // The first yield is the restore's own, after the drive's record: the
    // next record's expansion must not make the restore forget the Esc.
    QTest::newRow("between records") << false << QStringList{};
}

void TestTreeState::escDuringRestore()
{
    QFETCH(bool, driveExpanded);
    QFETCH(QStringList, driveChildren);
    // Five folders with two subfolders each, so loading them takes yields.
    for (int i = 0; i < 5; ++i) {
        mk(root_, QStringLiteral("c%1/g1").arg(i));
        mk(root_, QStringLiteral("c%1/g2").arg(i));
    }
    const QString r = root_ + u'/';
    // Whether the drive's record is expanded decides where the first yield falls.
    writeRecords({rec("", r, root_, "Fixed", driveExpanded ? "1" : "0"),
                  rec(r, r + "c0/", "c0", "CF", "1"), rec(r, r + "c1/", "c1", "CF", "1")});
    QVERIFY(RegWrite(lastDirPath(), r + "c0/", 1));
    QVERIFY(RegWrite(SettingsKey() + QStringLiteral("\\LtRW"), QStringLiteral("40"), 1));

    Form w;
    w.st.bShowFiles = true;
    addDrives(w.f, {root_});
    {
        int yields = 0;
        // The Esc goes in at the first yield only.
        YieldHook hook([&] {
            if (++yields == 1)
                w.f.Form_KeyDown(vbKeyEscape, 0);
        });
        LoadTVfromReg(w.f.List());
    }
    // With the drive expanded, the interrupted load kept c0 and c1; with it collapsed, the drive
    // has no children.
    QCOMPARE(childTexts(node(w.f, root_)), driveChildren);
    QVERIFY(!node(w.f, root_ + "/c0") || !node(w.f, root_ + "/c0")->isExpanded());
    QVERIFY(w.st.strCurDir.isEmpty());
    QCOMPARE(w.st.DBArr.Count(1), qint64(0));
    // After the Esc the tree is not saved, so the close writes no records and no LastDir.
    QVERIFY(w.st.bNoTreeSave);

    // Closing now keeps only the options and the split.
    w.st.iSplitPos = 40;
    w.f.close();
    QVERIFY(storedRecords().isEmpty());
    QVERIFY(!storedValue(QString(), QStringLiteral("LastDir")));
    QCOMPARE(storedValue(QString(), QStringLiteral("LtRW")), QStringLiteral("40"));
    QCOMPARE(storedValue(QString(), QStringLiteral("SDirs")), QStringLiteral("False"));
    QCOMPARE(storedValue(QString(), QStringLiteral("SFiles")), QStringLiteral("True"));
    QVERIFY(boxes_->calls.isEmpty());
}

void TestTreeState::killDuringSaveKeepsOldTree()
{
    // 120 folders, each holding "sub": a full save writes 1 + 120 * 2 = 241 records.
    for (int i = 0; i < 120; ++i)
        mk(root_, QStringLiteral("f%1/sub").arg(i, 3, 10, QChar(u'0')));
    const QString r = root_ + u'/';
    auto runChild = [&](int killAt, QProcess::ExitStatus expected) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save-child"), root_, QString::number(killAt)});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitStatus() == expected, child.readAllStandardError().constData());
        if (expected == QProcess::NormalExit)
            QCOMPARE(child.exitCode(), 0);
        // A count above 200 shows the tree was built before the save began.
        QVERIFY(child.readAllStandardOutput().trimmed().toInt() > 200);
    };

    // A complete save, for comparison.
    runChild(0, QProcess::NormalExit);
    if (QTest::currentTestFailed())
        return;
    reg::CloseStore();
    const QStringList full = storedRecords();
    QCOMPARE(full.size(), 1 + 120 * 2);
    QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), r);

    // The state of an earlier run, then a save killed halfway through.
    const QStringList previous{rec("", r, root_, "Fixed", "0"),
                               rec(r, r + "f000/", "f000", "CF", "0")};
    // Replaces the full save with a two-record earlier state and its own LastDir.
    for (int n = 1; n <= full.size(); ++n)
        QVERIFY(RegDelete(recordPath(n)));
    writeRecords(previous);
    QVERIFY(RegWrite(lastDirPath(), r + "f000/", 1));
    reg::CloseStore();

    // 241 / 2 = 120, so the child dies at the 120th yield, inside the save.
    runChild(full.size() / 2, QProcess::CrashExit);
    if (QTest::currentTestFailed())
        return;
    reg::CloseStore();
    const QStringList after = storedRecords();
    // Either the old state or the whole new one, with the matching LastDir; never a mix.
    if (after.size() == previous.size()) {
        QCOMPARE(after, previous);
        QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), r + "f000/");
    } else {
        QCOMPARE(after, full);
        QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), r);
    }
    // No record past the last, so none of the longer set is left over.
    QVERIFY(!storedValue(QStringLiteral("LastDir"), QString::number(after.size() + 1)));
}

void TestTreeState::moreRecordsThan16Bits()
{
    // With the drive and d, 33002 records: more than 32767, the largest signed 16-bit number.
    constexpr int kFolders = 33000;
    const QString d = mk(root_, QStringLiteral("d"));
    QStringList names;
    names.reserve(kFolders);
    for (int i = 0; i < kFolders; ++i) {
        names << QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'));
        // Each folder exists on disk, since the restore skips records of folders that are gone.
        QVERIFY(::mkdir(QFile::encodeName(d + u'/' + names.last()).constData(), 0755) == 0);
    }
    const QString r = root_ + u'/';
    {
        Form w;
        w.f.LoadSettings();
        addDrives(w.f, {root_});
        DirTree &tree = *w.f.TreeViewDirs;
        tree.SetSorted(tree.Add(r, DirTree::tvwChild, r + "d/", "d", "CF"), true);
        for (const QString &n : std::as_const(names))
            tree.SetSorted(tree.Add(r + "d/", DirTree::tvwChild, r + "d/" + n + u'/', n, "CF"),
                           true);
        w.f.Form_Unload();
    }
    const int total = kFolders + 2;
    // The last record, number 33002, is the last folder.
    QCOMPARE(storedValue(QStringLiteral("LastDir"), QString::number(total)),
             rec(r + "d/", r + "d/32999/", "32999", "CF", "0"));
    QVERIFY(!storedValue(QStringLiteral("LastDir"), QString::number(total + 1)));

    Form w;
    addDrives(w.f, {root_});
    LoadTVfromReg(w.f.List());
    QVERIFY(boxes_->calls.isEmpty());
    // Every record restored: the drive, d and all 33000 folders.
    QCOMPARE(w.f.TreeViewDirs->NodeCount(), total);
    QCOMPARE(node(w.f, r + "d")->childCount(), kFolders);
    QCOMPARE(node(w.f, r + "d")->child(kFolders - 1)->text(0), QStringLiteral("32999"));
    QVERIFY(node(w.f, r + "d/32999"));
}

void TestTreeState::unwritableStoreOneMessage()
{
    for (int i = 0; i < 20; ++i)
        mk(root_, QStringLiteral("d%1").arg(i));
    Form w;
    addDrives(w.f, {root_});
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_), true);
    // The drive and its 20 folders.
    QCOMPARE(w.f.TreeViewDirs->NodeCount(), 21);
    w.st.strCurDir = root_ + u'/';

    // A file where the store's folder belongs: nothing can be created there,
    // for root too.
    reg::CloseStore();
    // A plain file stands where the store's folder must be, so creating it fails with "Not a
    // directory".
    QFile blocker(store_->configHome() + "/lystrand");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    StoreTVinReg(w.st, w.f, *w.f.TreeViewDirs);
    // One message: what the first step shows, and why the store refuses.
    QCOMPARE(boxes_->texts(),
             QStringList{"Fehler: Unbekannter Fehler\n\nLystrand cannot save its settings: the "
                         "settings store \"" +
                         reg::StorePath() + "\" cannot be written (Not a directory)."});
    // The failed save leaves the tree as it was.
    QCOMPARE(w.f.TreeViewDirs->NodeCount(), 21);
}

void TestTreeState::endOfSessionSaves()
{
    for (int i = 0; i < 5; ++i)
        mk(root_, QStringLiteral("f%1/sub").arg(i));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--term-child"), root_});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
    // 11 nodes: the drive, five folders and the "sub" in each.
    QCOMPARE(child.readLine().trimmed(), QByteArray("ready 11"));
    child.terminate(); // SIGTERM, as at a logout or from `kill`
    QVERIFY(child.waitForFinished(30000));
    // A normal exit shows the SIGTERM was handled by closing, not by the default kill.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
    QCOMPARE(child.exitCode(), 0);

    reg::CloseStore();
    // One record per node, so the close on SIGTERM saved the whole tree.
    QCOMPARE(storedRecords().size(), 11);
    QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), root_ + u'/');
}

int main(int argc, char **argv)
{
    // Child modes are chosen before any QApplication exists, since each child makes its own.
    if (argc == 4 && qstrcmp(argv[1], "--save-child") == 0)
        return saveChild(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--term-child") == 0)
        return termChild(argc, argv);
    QApplication app(argc, argv);
    TestTreeState tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_treestate.moc"
