// Drives mounted and unmounted while the program runs: what the tree's top
// level does, what happens to the listed folder, and how a change waits for
// running work. The last case mounts a real RAM disk in a private mount
// namespace and watches GIO's monitor report it.

#include "tree/TreeTestUtil.h"

#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "platform/FileNames.h"
#include "settings/RegistryApi.h"
#include "support/TestSupport.h"
#include "tree/TreeLoad.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <memory>

using namespace treetest;

namespace {
platform::DriveInfo drive(const QString &root, int type, const QString &source = QString())
{
    return platform::DriveInfo{root, type, QStringLiteral("ext4"), source};
}

QStringList topLevelKeys(const DirTree &tree)
{
    QStringList keys;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        keys << DirTree::Key(tree.topLevelItem(i));
    return keys;
}

// The test process gets a mount namespace of its own (before any thread
// exists), so that it may mount a RAM disk that nothing else on the machine
// sees. As root a new mount namespace is enough; elsewhere a user namespace
// brings the right to mount along.
bool privateMounts()
{
    if (geteuid() != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        auto write = [](const char *file, const QByteArray &text) {
            const int fd = open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) ==
                                           ssize_t(text.size());
            if (fd >= 0)
                close(fd);
            return ok;
        };
        write("/proc/self/setgroups", "deny");
        if (!write("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !write("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}
bool g_privateMounts = false;
} // namespace

class TestDriveWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void compareDrives();
    void stickMountedAndUnmounted();
    void foreignBytesInMountPath();
    void changeWaitsForRunningWork_data();
    void changeWaitsForRunningWork();
    void realMountFollowed();

private:
    std::unique_ptr<testsupport::TempXdg> xdg_;
    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;
    QString root_;
};

void TestDriveWatch::initTestCase()
{
    xdg_ = std::make_unique<testsupport::TempXdg>();
    reg::CloseStore();
}

void TestDriveWatch::init()
{
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = tmp_->path();
    boxes_ = std::make_unique<testsupport::MsgBoxRecorder>();
}

void TestDriveWatch::cleanup()
{
    boxes_.reset();
    tmp_.reset();
}

void TestDriveWatch::compareDrives()
{
    const platform::DriveInfo root = drive("/", 2, "/dev/sda1");
    const platform::DriveInfo stick = drive("/media/ann/STICK", 1, "/dev/sdb1");
    const platform::DriveInfo other = drive("/media/ann/STICK", 1, "/dev/sdc1");
    const platform::DriveInfo share = drive("/mnt/share", 3, "server:/x");

    DriveChanges c = CompareDrives({root, stick}, {root, stick});
    QVERIFY(c.isEmpty());

    c = CompareDrives({root}, {root, share, stick});
    QCOMPARE(c.added, (QList<platform::DriveInfo>{share, stick}));
    QVERIFY(c.removed.isEmpty());

    c = CompareDrives({root, stick, share}, {root});
    QCOMPARE(c.removed, (QList<platform::DriveInfo>{stick, share}));
    QVERIFY(c.added.isEmpty());

    // Another stick on the same mount point between two readings.
    c = CompareDrives({root, stick}, {root, other});
    QCOMPARE(c.removed, QList<platform::DriveInfo>{stick});
    QCOMPARE(c.added, QList<platform::DriveInfo>{other});
}

void TestDriveWatch::stickMountedAndUnmounted()
{
    // The temp folder plays the root drive; media/STICK is an empty mount
    // point until the stick arrives.
    const QString stickPath = mk(root_, QStringLiteral("media/STICK"));
    mk(root_, QStringLiteral("media/STICK/photos"));
    touch(stickPath + "/photos/a.jpg");
    touch(stickPath + "/notes.txt");
    mk(root_, QStringLiteral("media/other"));

    Form w;
    w.st.bShowFiles = true;
    w.st.bShowDirs = true;
    QList<platform::DriveInfo> table{drive(root_, 2)};
    GetSysDrives(w.st, *w.f.TreeViewDirs, table);
    DriveWatch watch(w.f.List(), [&] { return table; });
    w.f.show();
    w.f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.f));

    // Before the stick: its mount point is an ordinary folder of the tree.
    click(w.f, node(w.f, root_));
    w.f.TreeViewDirs->SetExpanded(node(w.f, root_ + "/media"), true);
    QCOMPARE(childTexts(node(w.f, root_ + "/media")), (QStringList{"other", "STICK"}));

    table.append(drive(stickPath, 1, "/dev/sdb1"));
    watch.MountsChanged();
    QCOMPARE(topLevelKeys(*w.f.TreeViewDirs), (QStringList{root_ + "/", stickPath + "/"}));
    QTreeWidgetItem *stick = node(w.f, stickPath);
    QCOMPARE(stick->text(0), stickPath);
    QCOMPARE(DirTree::ImageKey(stick), QStringLiteral("Removable"));
    QCOMPARE(stick->childCount(), 0);
    // Shown once only: no longer as a folder of the root drive.
    QCOMPARE(childTexts(node(w.f, root_ + "/media")), QStringList{"other"});

    // List a folder on the stick, then pull the stick.
    click(w.f, stick);
    w.f.TreeViewDirs->SetExpanded(node(w.f, stickPath), true);
    click(w.f, node(w.f, stickPath + "/photos"));
    QCOMPARE(w.st.strCurDir, stickPath + "/photos/");
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, stickPath + "/photos"));
    const int rows = w.f.FileGrid->model()->rowCount();
    QCOMPARE(rows, 1);
    w.f.TreeViewDirs->setFocus();

    // Pulled: the stick's files go with it and the empty mount point stays.
    QVERIFY(QDir(stickPath).removeRecursively());
    QVERIFY(QDir().mkdir(stickPath));
    table.removeLast();
    watch.MountsChanged();
    QCOMPARE(topLevelKeys(*w.f.TreeViewDirs), QStringList{root_ + "/"});
    QVERIFY(!node(w.f, stickPath + "/photos"));
    // The mount point is a folder of the root drive again, where it was.
    QCOMPARE(childTexts(node(w.f, root_ + "/media")), (QStringList{"other", "STICK"}));
    QCOMPARE(node(w.f, stickPath)->childCount(), 0);
    // The tree's rule for a listed folder without a node; the list stays.
    QCOMPARE(w.f.TreeViewDirs->DropHighlight(), nullptr);
    QCOMPARE(QApplication::focusWidget(), w.f.txtPattern);
    QCOMPARE(w.st.strCurDir, stickPath + "/photos/");
    QCOMPARE(w.f.FileGrid->model()->rowCount(), rows);
    QCOMPARE(w.f.FileGrid->model()->index(0, 0).data().toString(), QStringLiteral("a.jpg"));
    QVERIFY(boxes_->calls.isEmpty());
}

// A volume mounted later on a path that is not UTF-8 shows as the drives
// read at start show: each foreign byte as U+FFFD.
void TestDriveWatch::foreignBytesInMountPath()
{
    const QString point = platform::DecodeFileName(QByteArray("/media/ann/ST\xffICK"));
    Form w;
    QList<platform::DriveInfo> table{drive(root_, 2)};
    GetSysDrives(w.st, *w.f.TreeViewDirs, table);
    DriveWatch watch(w.f.List(), [&] { return table; });
    table.append(drive(point, 1, "/dev/sdb1"));
    watch.MountsChanged();
    QCOMPARE(topLevelKeys(*w.f.TreeViewDirs), (QStringList{root_ + "/", point + "/"}));
    QCOMPARE(w.f.TreeViewDirs->Node(point + "/")->text(0),
             QString::fromUtf8("/media/ann/ST\xef\xbf\xbdICK"));
    QVERIFY(boxes_->calls.isEmpty());
}

void TestDriveWatch::changeWaitsForRunningWork_data()
{
    QTest::addColumn<bool>("treeLoad");
    QTest::newRow("tree load") << true;
    QTest::newRow("list refresh") << false;
}

void TestDriveWatch::changeWaitsForRunningWork()
{
    // The stick is pulled while its folders load into the tree or while one
    // of them is listed: its drive node stays until that work is over, then goes.
    QFETCH(bool, treeLoad);
    const QString stickPath = mk(root_, QStringLiteral("stick"));
    for (int i = 0; i < 40; ++i) {
        mk(stickPath, QStringLiteral("d%1/sub").arg(i, 2, 10, QChar(u'0')));
        touch(stickPath + QStringLiteral("/f%1.txt").arg(i));
    }
    Form w;
    w.st.bShowFiles = true;
    QList<platform::DriveInfo> table{drive(root_, 2), drive(stickPath, 1)};
    GetSysDrives(w.st, *w.f.TreeViewDirs, table);
    DriveWatch watch(w.f.List(), [&] { return table; });
    if (!treeLoad)
        click(w.f, node(w.f, stickPath));

    bool pulled = false, nodeKeptDuringWork = true;
    {
        YieldHook hook([&] {
            if (!pulled) {
                pulled = true;
                table.removeLast();
                watch.MountsChanged();
            }
            nodeKeptDuringWork = nodeKeptDuringWork && node(w.f, stickPath);
        });
        if (treeLoad)
            w.f.TreeViewDirs->SetExpanded(node(w.f, stickPath), true);
        else
            FillFileGrid(w.f.List(), stickPath + "/");
    }
    QVERIFY(pulled);
    QVERIFY(nodeKeptDuringWork);
    QVERIFY(node(w.f, stickPath));
    QVERIFY(watch.Pending());
    if (treeLoad)
        QCOMPARE(node(w.f, stickPath)->childCount(), 40);
    else
        QCOMPARE(w.f.FileGrid->model()->rowCount(), 40);

    QTRY_COMPARE(topLevelKeys(*w.f.TreeViewDirs), QStringList{root_ + "/"});
    QVERIFY(!watch.Pending());
    // Its mount point (not emptied here) is a folder of the root drive again.
    QVERIFY(node(w.f, stickPath));
    QCOMPARE(node(w.f, stickPath)->parent(), node(w.f, root_));
    QVERIFY2(boxes_->calls.isEmpty(), qPrintable(boxes_->texts().join(u'\n')));
}

void TestDriveWatch::realMountFollowed()
{
    if (!g_privateMounts)
        QSKIP("no private mount namespace here (unshare refused)");
    const QString point = mk(root_, QStringLiteral("ramdisk"));
    Form w;
    GetSysDrives(w.f.List());
    QVERIFY(w.f.findChild<DriveWatch *>());
    QCOMPARE(DirTree::Key(w.f.TreeViewDirs->topLevelItem(0)), QStringLiteral("/"));
    QVERIFY(!node(w.f, point));

    QVERIFY(mount("lystrand-test", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") ==
            0);
    QTRY_VERIFY_WITH_TIMEOUT(node(w.f, point), 10000);
    QVERIFY(!node(w.f, point)->parent());
    QCOMPARE(DirTree::ImageKey(node(w.f, point)), QStringLiteral("RAM-Disk"));

    QVERIFY(umount2(QFile::encodeName(point).constData(), 0) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!node(w.f, point), 10000);
    QVERIFY(boxes_->calls.isEmpty());
}

int main(int argc, char **argv)
{
    // Before QApplication: joining a user namespace needs a single thread.
    g_privateMounts = privateMounts();
    QApplication app(argc, argv);
    TestDriveWatch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drivewatch.moc"
