// Scan, sort and show a real tree, and compare with find(1) over the same tree.
//   bench_filelist DIR [rounds]
// Make trees with: python3 /work/shared/bench/mktree.py DIR --preset medium|large
//
// Each round times, side by side: find, the scan on the window's thread alone,
// the scan with its reader threads, and the whole refresh in a real window
// (scan, sort, show) with the longest stretch between two event passes. Then
// the header sorts in the window (each with its longest stretch), the name
// sort from scan order and from a size order, the column fit and a *.txt scan.

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "app/frmLystrand.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/FileRowStore.h"
#include "filelist/FolderScan.h"
#include "filelist/ListRefresh.h"
#include "platform/EventYield.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Benchmarks listing a real tree against find(1): each round times find, a scan with no reader
// threads, a scan with the pooled reader count, and a full refresh in a shown window, and it swaps
// which scan runs first every other round. Bare scans and sorts use the program state st.
// Refreshes and header clicks use wst, which the window owns, so neither disturbs the other's
// rows. The yield statistics of the event layer give the longest stretch without an event pass,
// and they are reset before each timed piece so the figures belong to that piece alone. After the
// rounds it times header sorts, column sorts without the window, memory per row, the column fit
// and a *.txt scan.
struct NullStatus : StatusOutput
{
    // Holds only the latest caption or status text. Nothing here reads it, so a status update from
    // the scan costs one string assignment.
    QString last;
    void SetCaption(const QString &t) override { last = t; }
    void SetStatusBarText(const QString &t) override { last = t; }
};

// Returns the peak resident size in kB from /proc/self/status, or 0 if the file cannot be opened
// or has no VmHWM line.
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

double secs(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

struct ScanResult
{
    double seconds;
    // The upper row bound after the scan. The store starts at rows 1..0, so this is the number of
    // rows added.
    qint64 rows;
};

// Times only FillArrWFileNames. The reset of the store and the flags happens before the timer
// starts. A thread count of 0 is the run that main reports as the one-thread scan.
ScanResult scan(ProgramState &st, NullStatus &out, const QString &dir, const QString &pattern,
                int threads)
{
    SetScanThreads(threads);
    // After this reset to rows 1..0, UpperBound(1) counts exactly the rows this scan adds.
    st.DBArr.Clear();
    st.DBArr.ReDim(1, 0, 1, 0);
    // Resets the go-on flag and the size total so a run does not start from what the previous run
    // left.
    st.bGoOn = true;
    st.dblTotalKB = 0;
    QElapsedTimer t;
    t.start();
    FillArrWFileNames(st, out, dir, pattern, QString());
    return {secs(t), st.DBArr.UpperBound(1)};
}

// find formats and writes one line per entry (relative path, modification time, size) into
// outFile, so it does comparable output work. The extra arguments go before -printf so they filter
// what is printed. The wait has no timeout.
double findSeconds(const QString &dir, const QString &outFile, const QStringList &extra)
{
    QProcess p;
    p.setProgram(QStringLiteral("find"));
    QStringList args{dir};
    args += extra;
    args << QStringLiteral("-printf") << QStringLiteral("%P;%T@;%s\\n");
    p.setArguments(args);
    p.setStandardOutputFile(outFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Gives find the same TZ setting that main gives this process.
    env.insert(QStringLiteral("TZ"), QStringLiteral(":/etc/localtime"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start();
    p.waitForFinished(-1);
    return secs(t);
}

// Takes the vector by value so sorting does not reorder the caller's samples. For an even count it
// returns the upper middle value, e.g. {1,2,3,4} gives 3. It returns 0 when the vector is empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Prints "lo-hi (median m)" with each value multiplied by scale, e.g. {0.0021, 0.0050} with scale
// 1e3 and "%.1f" gives "2.1-5.0 (median 5.0)". The vector must not be empty, because the minmax
// iterators are dereferenced.
QString range(const std::vector<double> &v, double scale = 1, const char *fmt = "%.3f")
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QString::asprintf(fmt, *lo * scale) + u'-' + QString::asprintf(fmt, *hi * scale) +
           QStringLiteral(" (median ") + QString::asprintf(fmt, median(v) * scale) + u')';
}

// Work in the window, timed, with its longest stretch between two event
// passes; a pass right after it closes the last stretch.
struct Timed
{
    double seconds;
    double maxGap;
};
// The first DoEvents drains events queued before the work, so their time and gaps are not counted.
// The timer stops before the closing pass, so seconds covers the work alone.
template <typename F> Timed inWindow(F &&work)
{
    platform::DoEvents(true);
    platform::ResetYieldStats();
    QElapsedTimer t;
    t.start();
    work();
    const double s = secs(t);
    platform::DoEvents(true);
    return {s, platform::GetYieldStats().maxGapSeconds};
}
} // namespace

int main(int argc, char **argv)
{
    // Without a platform chosen by the caller, the offscreen one lets the window run with no
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without TZ, glibc re-reads /etc/localtime on every local time conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [rounds]\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Rounds default to 5. A zero, a negative number or a non-number is raised to 1.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir tmp;
    // Settings read or written during the run use the empty temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path()));
    // The pooled figure is the configured reader count, at least 1.
    const int pooledThreads = std::max(1, ScanThreads());

    ProgramState st;
    st.bShowDirs = true;
    st.bShowFiles = true;
    st.bSubDirs = true;
    NullStatus out;

    // The window, listing the tree as the user has it listed.
    ProgramState wst;
    frmLystrand window(wst);
    wst.bShowDirs = wst.bShowFiles = wst.bSubDirs = true;
    {
        // The blockers keep the check boxes' handlers from running while they are ticked. The
        // matching state flags are set directly just above.
        const QSignalBlocker b1(window.chkShowDirs), b2(window.chkShowFiles), b3(window.chkSubDirs);
        window.chkShowDirs->setChecked(true);
        window.chkShowFiles->setChecked(true);
        window.chkSubDirs->setChecked(true);
    }
    window.resize(1100, 750);
    window.show();
    QCoreApplication::processEvents();
    // The window's folder always ends in a slash, e.g. /data/tree becomes /data/tree/.
    const QString folder = dir.endsWith(u'/') ? dir : dir + u'/';
    wst.strCurDir = folder;

    // Warm the page cache so that every side reads the same cached metadata.
    findSeconds(dir, tmp.filePath(QStringLiteral("warm.txt")), {});

    // Holds one sample per round in each vector. The ratios are taken per round, so the summary
    // shows ranges of ratios, not ratios of medians.
    std::vector<double> findT, oneT, poolT, refreshT, refreshGap, oneRatio, poolRatio, refreshRatio,
        poolVsOne;
    qint64 rows = 0;
    // Holds the yield stats of the pooled scan, kept only in rounds where that scan runs second.
    // Round 1 (r = 0) always is one of them.
    platform::YieldStats scanStats{};
    for (int r = 0; r < rounds; ++r) {
        // Alternate the order, so that neither side always runs second.
        const bool poolFirst = r % 2 == 1;
        const double f = findSeconds(dir, tmp.filePath(QStringLiteral("all.txt")), {});
        ScanResult a{}, b{};
        // In odd rounds the pooled scan runs first, and its yield stats are not kept.
        if (poolFirst)
            b = scan(st, out, dir, QStringLiteral("*.*"), pooledThreads);
        platform::ResetYieldStats();
        a = scan(st, out, dir, QStringLiteral("*.*"), 0);
        if (!poolFirst) {
            // The reset comes right before the pooled scan so scanStats covers only that scan.
            platform::ResetYieldStats();
            b = scan(st, out, dir, QStringLiteral("*.*"), pooledThreads);
            scanStats = platform::GetYieldStats();
        }
        // The refresh works through wst, whose row count is checked below against both bare scans.
        const Timed refresh = inWindow([&] { FillFileGrid(window.List(), folder); });
        // The summary shows the pooled row count of the last round.
        rows = b.rows;
        findT.push_back(f);
        oneT.push_back(a.seconds);
        poolT.push_back(b.seconds);
        refreshT.push_back(refresh.seconds);
        refreshGap.push_back(refresh.maxGap);
        oneRatio.push_back(a.seconds / f);
        poolRatio.push_back(b.seconds / f);
        refreshRatio.push_back(refresh.seconds / f);
        // A value below 1 means the readers were faster, e.g. 0.8 s pooled over 2.0 s on one
        // thread gives 0.40.
        poolVsOne.push_back(b.seconds / a.seconds);
        std::printf("round %d: find %.3f s, scan one thread %.3f s (%.2fx), with %d readers %.3f "
                    "s (%.2fx, %.2fx of one thread), refresh %.3f s (%.2fx), longest stretch "
                    "%.1f ms\n",
                    r + 1, f, a.seconds, a.seconds / f, pooledThreads, b.seconds, b.seconds / f,
                    b.seconds / a.seconds, refresh.seconds, refresh.seconds / f,
                    refresh.maxGap * 1e3);
        std::fflush(stdout);
        // All three listings read the same tree with the same pattern. A mismatch is printed, and
        // the run goes on.
        if (a.rows != b.rows || a.rows != wst.DBArr.UpperBound(1))
            std::printf("  rows differ: %lld / %lld / %lld\n", static_cast<long long>(a.rows),
                        static_cast<long long>(b.rows),
                        static_cast<long long>(wst.DBArr.UpperBound(1)));
    }
    std::printf("\ntree %s: %lld rows, %d rounds\n", qPrintable(dir), static_cast<long long>(rows),
                rounds);
    std::printf("find -printf          %s s\n", qPrintable(range(findT)));
    std::printf("scan, one thread      %s s, %s x find\n", qPrintable(range(oneT)),
                qPrintable(range(oneRatio, 1, "%.2f")));
    std::printf("scan, %d readers       %s s, %s x find, %s x one thread\n", pooledThreads,
                qPrintable(range(poolT)), qPrintable(range(poolRatio, 1, "%.2f")),
                qPrintable(range(poolVsOne, 1, "%.2f")));
    std::printf("refresh in the window %s s, %s x find; longest stretch %s ms\n",
                qPrintable(range(refreshT)), qPrintable(range(refreshRatio, 1, "%.2f")),
                qPrintable(range(refreshGap, 1e3, "%.1f")));
    // The share of the median pooled scan spent inside event passes, e.g. 0.05 s in passes over
    // 2.0 s gives 2.50%. The 1e-9 floor prevents a division by zero.
    std::printf("yield in the scan     %lld calls, %lld passes, in passes %.2f%%\n",
                scanStats.calls, scanStats.passes,
                100.0 * scanStats.passSeconds / std::max(1e-9, median(poolT)));

    // Header clicks in the window: each sorts on its own thread.
    std::printf("\nheader clicks in the window (click to sorted list; longest stretch):\n");
    // The order of the clicks matters, because each label names the order the previous click left.
    // As the labels show, a second click on the same column gives the reverse order.
    const struct
    {
        int column;
        const char *what;
    } clicks[] = {{2, "size asc"},
                  {0, "name asc (from size order)"},
                  {0, "name desc"},
                  {1, "date asc (from name order)"},
                  {0, "name asc (from date order)"},
                  {1, "date asc"},
                  {1, "date desc"},
                  {2, "size asc"},
                  {2, "size desc"},
                  {0, "name asc (from size order)"}};
    for (const auto &c : clicks) {
        const Timed t = inWindow([&] { FileGrid_HeadClick(window.List(), c.column); });
        std::printf("  %-30s %.3f s, longest stretch %.1f ms\n", c.what, t.seconds, t.maxGap * 1e3);
    }

    // The name sort alone, from scan order and from a size order.
    const long hwm0 = vmHwmKb();
    scan(st, out, dir, QStringLiteral("*.*"), pooledThreads);
    const qint64 n = st.DBArr.UpperBound(1);
    QElapsedTimer t;
    t.start();
    // The same name sort is timed twice: first from the scan's order, then after an untimed sort
    // on column 3, so it starts from a different arrangement.
    st.DBArr.Sort(1, n, 1, 0, 9);
    const double nameFromScan = secs(t);
    st.DBArr.Sort(1, n, 3, 1, 11);
    t.restart();
    st.DBArr.Sort(1, n, 1, 0, 9);
    const double nameFromSize = secs(t);
    const long hwm1 = vmHwmKb();
    std::printf("\nname sort alone      from scan order %.3f s, from a size order %.3f s\n",
                nameFromScan, nameFromSize);
    // Columns 2 and 3 are each sorted ascending and then descending. The descending sort starts
    // from the ascending result.
    for (int col = 2; col <= 3; ++col) {
        t.restart();
        st.DBArr.Sort(1, n, col, 0, col == 2 ? 4 : 11);
        const double asc = secs(t);
        t.restart();
        st.DBArr.Sort(1, n, col, 1, col == 2 ? 4 : 11);
        std::printf("sort col %d alone     asc %.3f s, desc %.3f s\n", col, asc, secs(t));
    }
    // Both divisors are at least 1, so an empty tree does not divide by zero. The VmHWM delta is
    // converted from kB to bytes.
    std::printf("memory               store %.1f bytes/row, VmHWM delta %.1f bytes/row\n",
                double(st.DBArr.MemoryBytes()) / double(std::max<qint64>(1, n)),
                (hwm1 - hwm0) * 1024.0 / double(std::max<qint64>(1, n)));

    t.restart();
    // This works on the window's list, which still holds the order left by the last header click.
    window.FileGrid->AutoSizeColumns();
    std::printf("autosize list        %.3f s\n", secs(t));

    // find matches *.txt in any case. It is compared with the *.txt scan, run on one thread and
    // then pooled, and the printed ratio uses the pooled time.
    const double findTxt = findSeconds(dir, tmp.filePath(QStringLiteral("txt.txt")),
                                       {QStringLiteral("-iname"), QStringLiteral("*.txt")});
    const ScanResult txtOne = scan(st, out, dir, QStringLiteral("*.txt"), 0);
    const ScanResult txt = scan(st, out, dir, QStringLiteral("*.txt"), pooledThreads);
    std::printf("*.txt scan           %.3f s (one thread %.3f s), %lld rows; find -iname %.3f s "
                "-> %.2fx\n",
                txt.seconds, txtOne.seconds, static_cast<long long>(txt.rows), findTxt,
                txt.seconds / findTxt);
    return 0;
}
