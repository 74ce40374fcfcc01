// Folder tree and tree state timings, run by hand:
//   bench_tree [work-dir]   (default /tmp/lystrand-bench-tree)
// Builds once, under work-dir/drive/big, a folder with 100,000 subfolders of
// which every other one has a subfolder of its own, then times expanding and
// collapsing that folder in the tree against `find -maxdepth 2 -type d`, and
// saving and restoring a 10,000-node tree.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "platform/Drives.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "settings/RegistryApi.h"
#include "settings/SettingsLoad.h"
#include "settings/TreeState.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Times the folder tree on one large generated folder: expanding and collapsing it in a shown
// window, compared with find over the same two levels. It then saves a tree state of kStateNodes
// nodes and loads it in a fresh window, all in a temporary config home. The folder layout is built
// once and marked with a .complete file, so later runs reuse it. A yield hook records the longest
// interval between yields and the node counts at both ends, and yield stats are reset before each
// timed step. The load reads what the save block wrote, so the save must run first.
constexpr int kFolders = 100000;
// The saved tree is the drive, big, and kStateNodes - 2 children of big.
constexpr int kStateNodes = 10000;

QString childName(int i)
{
    // Zero-padded to six digits, e.g. 42 gives d000042, so the names sort in numeric order.
    return QStringLiteral("d%1").arg(i, 6, 10, QChar(u'0'));
}

// Returns true at once if the marker exists. Otherwise it creates every child, plus a subfolder s
// in each even-numbered one, and treats an existing folder as done so an interrupted run resumes.
// The marker is written last, after all folders exist.
bool makeTree(const QString &big)
{
    const QString done = big + QStringLiteral("/.complete");
    if (QFile::exists(done))
        return true;
    std::printf("creating %d folders under %s ...\n", kFolders, qPrintable(big));
    std::fflush(stdout);
    QDir().mkpath(big);
    for (int i = 0; i < kFolders; ++i) {
        const QByteArray p = QFile::encodeName(big + u'/' + childName(i));
        if (::mkdir(p.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        if (i % 2 == 0 && ::mkdir((p + "/s").constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    QFile f(done);
    return f.open(QIODevice::WriteOnly);
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Member order matters: st is constructed before the window that receives it.
struct Window
{
    ProgramState st;
    frmLystrand f{st};
};

// The drive and the big folder as its only loaded child.
QTreeWidgetItem *prepare(Window &w, const QString &drive, const QString &big)
{
    // Loads the settings, registers the work folder as the only drive, then adds big under it
    // marked as sorted.
    w.f.LoadSettings();
    GetSysDrives(w.st, *w.f.TreeViewDirs,
                 {platform::DriveInfo{drive, 2, QStringLiteral("ext4"), QString()}});
    DirTree &tree = *w.f.TreeViewDirs;
    tree.SetSorted(
        tree.Add(drive + u'/', DirTree::tvwChild, big + u'/', QStringLiteral("big"), "CF"), true);
    // Looks the node up by the same slash-terminated path it was added under.
    return tree.Node(big + u'/');
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString work =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/lystrand-bench-tree");
    const QString drive = work + QStringLiteral("/drive");
    const QString big = drive + QStringLiteral("/big");
    if (!makeTree(big)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(big));
        return 1;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    reg::CloseStore();
    // Message boxes are printed instead of shown, so no dialog stops the run.
    platform::SetMsgBoxHook(
        [](const platform::MsgBoxCall &c) { std::printf("message: %s\n", qPrintable(c.text)); });

    // find, twice: the first run warms the cache for both sides.
    double findSec = 0;
    // Only the second run's time is kept.
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        QProcess find;
        // The output is discarded, so find's time covers walking the folders, not writing a file.
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {big, QStringLiteral("-mindepth"), QStringLiteral("1"),
                                            QStringLiteral("-maxdepth"), QStringLiteral("2"),
                                            QStringLiteral("-type"), QStringLiteral("d")});
        find.waitForFinished(-1);
        findSec = seconds(t);
    }

    {
        Window w;
        w.f.show();
        QTreeWidgetItem *node = prepare(w, drive, big);
        DirTree &tree = *w.f.TreeViewDirs;

        // The longest stretch between two yields, and the node count then, to
        // tell which step it belongs to (dropping, listing, adding).
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, worst = 0;
        int worstBefore = 0, worstAfter = 0, countThen = 0;
        // Runs at every yield. worstBefore and worstAfter are the node counts at the previous
        // yield and at this one, so a stretch from 50,000 to 50,000 points at work that added no
        // nodes.
        platform::SetYieldHook([&] {
            const qint64 now = clock.nsecsElapsed();
            const int count = tree.NodeCount();
            if (now - last > worst) {
                worst = now - last;
                worstBefore = countThen;
                worstAfter = count;
            }
            last = now;
            countThen = count;
        });
        // Prints the worst stretch and clears it. last is set to the current time before each step
        // so the time between steps does not count as a stretch.
        auto worstStretch = [&](const char *what) {
            std::printf("  longest stretch without a yield in %s: %.1f ms (nodes %d -> %d)\n", what,
                        worst / 1e6, worstBefore, worstAfter);
            worst = 0;
        };

        platform::ResetYieldStats();
        last = clock.nsecsElapsed();
        QElapsedTimer t;
        t.start();
        tree.SetExpanded(node, true);
        const double expandSec = seconds(t);
        const platform::YieldStats ex = platform::GetYieldStats();
        const int nodes = tree.NodeCount();
        worstStretch("expand");
        last = clock.nsecsElapsed();

        platform::ResetYieldStats();
        t.restart();
        tree.SetExpanded(tree.Node(big + u'/'), false);
        const double collapseSec = seconds(t);
        const platform::YieldStats co = platform::GetYieldStats();
        worstStretch("collapse");
        // Removes the hook before the block ends, since it captures this block's locals by
        // reference.
        platform::SetYieldHook({});

        std::printf("expand %d subfolders (+grandchildren, %d nodes): %.3f s, max gap %.1f ms, "
                    "%lld passes\n",
                    kFolders, nodes, expandSec, ex.maxGapSeconds * 1000, ex.passes);
        std::printf("find -mindepth 1 -maxdepth 2 -type d: %.3f s  (expand/find %.1fx, target "
                    "<= 3x)\n",
                    findSec, expandSec / findSec);
        // The node count is read after the collapse, i.e. what remains once big is reloaded one
        // level.
        std::printf("collapse (drop all, reload one level, %d nodes): %.3f s, max gap %.1f ms "
                    "(target < 1 s)\n",
                    tree.NodeCount(), collapseSec, co.maxGapSeconds * 1000);
    }

    {
        // A 10,000-node tree: the drive, big, and the first children of big.
        Window w;
        QTreeWidgetItem *node = prepare(w, drive, big);
        DirTree &tree = *w.f.TreeViewDirs;
        // Adds the children directly without reading the disk, so the drive, big and these make
        // kStateNodes nodes.
        for (int i = 0; i < kStateNodes - 2; ++i)
            tree.SetSorted(tree.Add(big + u'/', DirTree::tvwChild, big + u'/' + childName(i) + u'/',
                                    childName(i), "CF"),
                           true);
        Q_UNUSED(node);
        w.st.bGoOn = false;
        platform::ResetYieldStats();
        QElapsedTimer t;
        t.start();
        StoreTVinReg(w.st, w.f, *w.f.TreeViewDirs);
        const double storeSec = seconds(t);
        const platform::YieldStats sv = platform::GetYieldStats();
        std::printf("StoreTVinReg, %d nodes: %.3f s, max gap %.1f ms (target < 1 s)\n",
                    tree.NodeCount(), storeSec, sv.maxGapSeconds * 1000);
    }
    {
        Window w;
        w.f.LoadSettings();
        GetSysDrives(w.st, *w.f.TreeViewDirs,
                     {platform::DriveInfo{drive, 2, QStringLiteral("ext4"), QString()}});
        platform::ResetYieldStats();
        QElapsedTimer t;
        t.start();
        // The window has only the drive. The printed count is the tree's size after the load.
        LoadTVfromReg(w.f.List());
        const double loadSec = seconds(t);
        const platform::YieldStats ld = platform::GetYieldStats();
        std::printf("LoadTVfromReg, %d records: %.3f s, max gap %.1f ms (target < 1 s)\n",
                    w.f.TreeViewDirs->NodeCount(), loadSec, ld.maxGapSeconds * 1000);
    }
    // Closes the store after every window is gone.
    reg::CloseStore();
    return 0;
}
