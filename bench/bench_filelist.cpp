// Scan, sort and show a real tree, and compare with find(1) over the same tree.
//   bench_filelist DIR
// Make trees with: python3 /work/shared/bench/mktree.py DIR --preset medium|large

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/FileGrid.h"
#include "filelist/FileRowStore.h"
#include "filelist/FolderScan.h"
#include "platform/EventYield.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
struct NullStatus : StatusOutput
{
    QString last;
    void SetCaption(const QString &t) override { last = t; }
    void SetStatusBarText(const QString &t) override { last = t; }
};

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
    qint64 rows;
};

ScanResult scan(ProgramState &st, NullStatus &out, const QString &dir, const QString &pattern)
{
    st.DBArr.Clear();
    st.DBArr.ReDim(1, 0, 1, 0);
    st.bGoOn = true;
    st.dblTotalKB = 0;
    QElapsedTimer t;
    t.start();
    FillArrWFileNames(st, out, dir, pattern, QString());
    return {secs(t), st.DBArr.UpperBound(1)};
}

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
    env.insert(QStringLiteral("TZ"), QStringLiteral(":/etc/localtime"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start();
    p.waitForFinished(-1);
    return secs(t);
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without TZ, glibc re-reads /etc/localtime on every local time conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir tmp;

    ProgramState st;
    st.bShowDirs = true;
    st.bShowFiles = true;
    st.bSubDirs = true;
    NullStatus out;
    FileGrid grid;
    grid.resize(900, 700);
    grid.SetStore(&st.DBArr);
    grid.show();
    QCoreApplication::processEvents();

    // Warm the page cache so that both sides read the same cached metadata.
    findSeconds(dir, tmp.filePath(QStringLiteral("warm.txt")), {});

    const long hwm0 = vmHwmKb();
    platform::ResetYieldStats();
    const ScanResult full = scan(st, out, dir, QStringLiteral("*.*"));
    const platform::YieldStats ys = platform::GetYieldStats();

    QElapsedTimer t;
    t.start();
    st.DBArr.Sort(1, st.DBArr.UpperBound(1), 1, 0, 9);
    const double sortSecs = secs(t);
    t.restart();
    grid.Rebind();
    QCoreApplication::processEvents(); // the first paint of the bound grid
    const double showSecs = secs(t);
    const long hwm1 = vmHwmKb();
    const std::size_t storeBytes = st.DBArr.MemoryBytes();

    const double findAll = findSeconds(dir, tmp.filePath(QStringLiteral("all.txt")), {});
    const double findTxt = findSeconds(dir, tmp.filePath(QStringLiteral("txt.txt")),
                                       {QStringLiteral("-iname"), QStringLiteral("*.txt")});

    const qint64 rows = full.rows;
    std::printf("tree %s: %lld rows\n", qPrintable(dir), static_cast<long long>(rows));
    std::printf("scan           %8.3f s  (%.0f rows/s)\n", full.seconds, rows / full.seconds);
    std::printf("sort by name   %8.3f s\n", sortSecs);
    std::printf("show (rebind)  %8.3f s\n", showSecs);
    const double total = full.seconds + sortSecs + showSecs;
    std::printf("scan+sort+show %8.3f s\n", total);
    std::printf("find -printf   %8.3f s  -> scan %.2fx, scan+sort+show %.2fx of find\n", findAll,
                full.seconds / findAll, total / findAll);
    std::printf("memory         store %.1f bytes/row, VmHWM delta %.1f bytes/row\n",
                double(storeBytes) / double(std::max<qint64>(1, rows)),
                (hwm1 - hwm0) * 1024.0 / double(std::max<qint64>(1, rows)));
    std::printf(
        "yield          %lld calls, %lld passes, max gap %.1f ms, in passes %.2f%% of scan\n",
        ys.calls, ys.passes, ys.maxGapSeconds * 1e3,
        100.0 * ys.passSeconds / std::max(1e-9, full.seconds));

    for (int col = 1; col <= 3; ++col) {
        t.restart();
        st.DBArr.Sort(1, st.DBArr.UpperBound(1), col, 0, col == 1 ? 9 : col == 2 ? 4 : 11);
        const double a = secs(t);
        t.restart();
        st.DBArr.Sort(1, st.DBArr.UpperBound(1), col, 1, col == 1 ? 9 : col == 2 ? 4 : 11);
        std::printf("sort col %d      asc %.3f s, desc %.3f s\n", col, a, secs(t));
    }

    grid.Rebind();
    t.restart();
    grid.AutoSizeColumns();
    std::printf("autosize list  %8.3f s (%d, %d, %d px)\n", secs(t), grid.columnWidth(0),
                grid.columnWidth(1), grid.columnWidth(2));

    const ScanResult txt = scan(st, out, dir, QStringLiteral("*.txt"));
    std::printf("*.txt scan     %8.3f s, %lld rows; find -iname %.3f s -> %.2fx\n", txt.seconds,
                static_cast<long long>(txt.rows), findTxt, txt.seconds / findTxt);

    // A synthetic million rows for the column fit.
    FileRowStore big;
    big.ReDim(1, 1'000'000, 1, 3);
    const std::uint32_t f = big.AddFolder("some/folder/");
    for (qint64 r = 1; r <= 1'000'000; ++r) {
        const QByteArray leaf = "name_" + QByteArray::number(r * 7919 % 1000003) + ".dat";
        big.SetFileRow(r, f, leaf.constData(), leaf.size(), r * 977, 1'600'000'000 + r);
    }
    grid.SetStore(&big);
    t.restart();
    grid.AutoSizeColumns();
    std::printf("autosize 1M    %8.3f s\n", secs(t));
    grid.SetStore(nullptr);
    return 0;
}
