/*
 * Tests for FillArrWFileNames, which fills the DBArr store of a ProgramState with one row per
 * matching entry of a folder and, when asked, of its subfolders. Each case resets the store and
 * the bGoOn, bSubDirs, bShowDirs and bShowFiles flags, runs the scan and reads the names back
 * through NameCell for rows 1 to UpperBound(1). Folder rows carry a leading space, and rows found
 * below the listed folder carry their path relative to it. Some cases set the reader-thread count
 * with SetScanThreads, or install a yield hook to act while the scan runs, and restore both
 * afterwards. One case runs this same binary again under unshare with --scan-child, and main sends
 * that run to scanChild.
 */
#include "FileListTestMain.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/FileRowStore.h"
#include "filelist/FolderScan.h"
#include "platform/EventYield.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Keeps every caption and status-bar text it is given, so a scan can report progress without a
// window.
struct RecordingStatus : StatusOutput
{
    QStringList captions, bar;
    void SetCaption(const QString &t) override { captions << t; }
    void SetStatusBarText(const QString &t) override { bar << t; }
};

// Creates or truncates the file; a positive size is set with resize, so the file gets its length
// without any data being written. A failed check returns from this helper only, and marks the
// running test as failed.
void makeFile(const QString &path, qint64 size = 0)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    if (size > 0)
        QVERIFY(f.resize(size));
}

// Store rows are 1-based and UpperBound(1) is the last row, so an empty store (bound 0) gives an
// empty list.
QStringList rowNames(const FileRowStore &s)
{
    QStringList out;
    for (qint64 r = 1; r <= s.UpperBound(1); ++r)
        out << s.NameCell(r);
    return out;
}

// Takes the list by value, so the caller's order is kept; used wherever the order is not what is
// being checked.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Free-function form of TestFolderScan::scanAt, usable from scanChild where no test object exists;
// unlike scanAt it leaves dblTotalKB as it is. bGoOn must be true or the scan adds nothing, as
// escDuringScanKeepsPartialRows shows.
QStringList scanFolder(ProgramState &st, StatusOutput &out, const QString &folder, bool subDirs)
{
    st.DBArr.Clear();
    st.DBArr.ReDim(1, 0, 1, 0);
    st.bGoOn = true;
    st.bSubDirs = subDirs;
    st.bShowDirs = true;
    st.bShowFiles = true;
    FillArrWFileNames(st, out, folder, QStringLiteral("*.*"), QString());
    return rowNames(st.DBArr);
}

// Run inside a private mount namespace where <folder>/dev is /dev bound in:
// prints the rows of a listing of <folder> with subfolders (with <threads>
// readers), one a line.
int scanChild(int argc, char **argv)
{
    // The child is a separate process, so it builds its own application object before scanning;
    // argv[2] is the folder and argv[3] the reader count, and main only calls this when argc is 4.
    QApplication app(argc, argv);
    SetScanThreads(QByteArray(argv[3]).toInt());
    ProgramState st;
    RecordingStatus out;
    for (const QString &name :
         scanFolder(st, out, QString::fromLocal8Bit(argv[2]), /*subDirs=*/true))
        std::printf("%s\n", qPrintable(name));
    return 0;
}
} // namespace

// dir_ holds a fixture tree built once in initTestCase; st_ and out_ live across all cases, so
// each case sets again every flag it depends on.
class TestFolderScan : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    ProgramState st_;
    RecordingStatus out_;

    QString path(const QString &rel) const { return dir_.filePath(rel); }

    QStringList scan(const QString &pattern, bool subDirs, bool dirs = true, bool files = true)
    {
        // Shorthand for a listing of the shared fixture folder.
        return scanAt(dir_.path(), pattern, subDirs, dirs, files);
    }
    // A fresh list of `folder`, as a refresh makes it.
    QStringList scanAt(const QString &folder, const QString &pattern, bool subDirs, bool dirs,
                       bool files)
    {
        // Clear and ReDim give the same empty store that a refresh starts from; dblTotalKB is
        // zeroed because the scan adds each file's size to it, and recursiveNamesAndOrder and
        // readerThreadsGiveTheSameRows compare its final value.
        st_.DBArr.Clear();
        st_.DBArr.ReDim(1, 0, 1, 0);
        st_.bGoOn = true;
        st_.dblTotalKB = 0;
        st_.bSubDirs = subDirs;
        st_.bShowDirs = dirs;
        st_.bShowFiles = files;
        FillArrWFileNames(st_, out_, folder, pattern, QString());
        return rowNames(st_.DBArr);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // report.txt, .hidden, Notes.TXT, a, Sub/{a.txt, Deeper/{c.txt}}, folder.txt/
        makeFile(path("report.txt"), 1536);
        makeFile(path(".hidden"));
        makeFile(path("Notes.TXT"));
        makeFile(path("a"));
        // mkpath creates Sub and Sub/Deeper in one call.
        QDir(dir_.path()).mkpath("Sub/Deeper");
        QDir(dir_.path()).mkpath("folder.txt");
        makeFile(path("Sub/a.txt"));
        makeFile(path("Sub/Deeper/c.txt"));
        makeFile(path(QString::fromUtf8("Sub/Ärger.txt")));
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("dirs");
        QTest::addColumn<QStringList>("expected");
        // Folder rows start with a space; "*.*" also matches names with no dot ("a") and dot files
        // (".hidden"), while . and .. are never rows.
        QTest::newRow("*.* lists everything but . and ..")
            << "*.*" << true
            << QStringList{" Sub", " folder.txt", ".hidden", "Notes.TXT", "a", "report.txt"};
        // An empty pattern matches no name at all, not even folders.
        QTest::newRow("empty pattern finds nothing") << "" << true << QStringList{};
        // Folders are matched by name like files, so the folder folder.txt passes "*.txt" and
        // appears as " folder.txt".
        QTest::newRow("*.txt, any case, folders by name")
            << "*.txt" << true << QStringList{" folder.txt", "Notes.TXT", "report.txt"};
        QTest::newRow("*.txt without folders")
            << "*.txt" << false << QStringList{"Notes.TXT", "report.txt"};
        QTest::newRow("? is one character") << "?" << true << QStringList{"a"};
        QTest::newRow("case-insensitive letters")
            << "REPORT.*" << true << QStringList{"report.txt"};
        // Each expected name has an "o" before a final ".t?t"; ".hidden" and "a" fail, and
        // "Notes.TXT" passes because letters match in either case.
        QTest::newRow("star in the middle")
            << "*o*.t?t" << true << QStringList{" folder.txt", "Notes.TXT", "report.txt"};
    }

    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, dirs);
        QFETCH(QStringList, expected);
        // Top folder only, with files shown; dirs comes from the row data.
        QCOMPARE(sorted(scan(pattern, false, dirs)), sorted(expected));
    }

    void wildcardBeyondAscii()
    {
        // Case folding reaches beyond ASCII: "ä" matches "Ä", but "a" and "ä" stay different
        // letters.
        const WildcardPattern p(QString::fromUtf8("ä*"));
        QVERIFY(p.Matches(QString::fromUtf8("Ärger.txt")));
        QVERIFY(!p.Matches(QStringLiteral("arger.txt")));
        // "Ä" is a single character for "?", even though it takes two bytes in UTF-8.
        QVERIFY(
            WildcardPattern(QStringLiteral("?rger.txt")).Matches(QString::fromUtf8("Ärger.txt")));
        // A byte that is not UTF-8 is one character for "?" and never a letter.
        QVERIFY(WildcardPattern(QStringLiteral("?.txt")).Matches("\xff.txt", 5));
        QVERIFY(!WildcardPattern(QStringLiteral("y.txt")).Matches("\xff.txt", 5));
        // The byte overload with an explicit length; "*.*" matches a name that has no dot.
        QVERIFY(WildcardPattern(QStringLiteral("*.*")).Matches("noext", 5));
        // TrimNull cuts the string at its first NUL character and leaves a string without one
        // unchanged.
        QCOMPARE(TrimNull(QString::fromUtf16(u"abc\0def", 7)), QStringLiteral("abc"));
        QCOMPARE(TrimNull(QStringLiteral("abc")), QStringLiteral("abc"));
    }

    void recursiveNamesAndOrder()
    {
        // With subfolders, names below the top carry their relative path; Sub/Deeper itself does
        // not match "*.txt", so only its file appears.
        const QStringList rows = scan("*.txt", true);
        QCOMPARE(sorted(rows), sorted(QStringList{"Sub/Deeper/c.txt", "Sub/a.txt",
                                                  QString::fromUtf8("Sub/Ärger.txt"), " folder.txt",
                                                  "Notes.TXT", "report.txt"}));
        // Depth first, children before parents: a subfolder's rows come before
        // its parent's own entries.
        QVERIFY(rows.indexOf("Sub/Deeper/c.txt") < rows.indexOf("Sub/a.txt"));
        QVERIFY(rows.indexOf("Sub/a.txt") < rows.indexOf("report.txt"));

        const QStringList all = scan("*.*", true);
        QVERIFY(all.indexOf("Sub/Deeper/c.txt") < all.indexOf(" Sub/Deeper"));
        QVERIFY(all.indexOf(" Sub/Deeper") < all.indexOf(" Sub"));
        // Ten rows: six at the top (four files, Sub, folder.txt), three in Sub (a.txt, Ärger.txt,
        // Deeper) and c.txt in Deeper.
        QCOMPARE(st_.DBArr.UpperBound(1), 10);
        // Only report.txt has any size, and 1536 bytes / 1024 gives 1.5 KB.
        QCOMPARE(st_.dblTotalKB, 1.5);
    }

    void sparseFileOfFourGiB()
    {
        QTemporaryDir d;
        // 4294967296 is 2^32, one past the largest 32-bit unsigned value, so any size truncated to
        // 32 bits would show as 0.
        makeFile(d.filePath("big.bin"), 4294967296LL);
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bShowFiles = true;
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        QCOMPARE(st_.DBArr.UpperBound(1), 1);
        QCOMPARE(st_.DBArr.SizeBytes(1), 4294967296LL);
        // The size cell is in KB with two decimals and thousands separators: 4294967296 / 1024 =
        // 4194304.
        QCOMPARE(st_.DBArr.SizeCell(1), QStringLiteral("4,194,304.00"));
    }

    void timesAreTheFilesOwnInstant()
    {
        QTemporaryDir d;
        makeFile(d.filePath("old"));
        // A winter date: the local time must be that of the file's date, not today's offset.
        const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        // utimensat sets both access and modification time; with flags 0 it follows a symlink at
        // the path.
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(d.filePath("old")).constData(), times, 0),
                 0);
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bShowFiles = true;
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        QCOMPARE(st_.DBArr.MTimeSecs(1), 1'000'000'000);
        // DateCell must equal the local QDateTime of exactly the file's instant.
        QCOMPARE(st_.DBArr.DateCell(1), QDateTime::fromSecsSinceEpoch(1'000'000'000));
    }

    void symlinkLoopIsNotFollowed()
    {
        QTemporaryDir d;
        QDir(d.path()).mkpath("x/y");
        makeFile(d.filePath("x/y/f"), 5000);
        // back points to x, its own grandparent, so following it would never end; tofile points to
        // a file and dangling to a name that does not exist.
        QVERIFY(QFile::link(d.filePath("x"), d.filePath("x/y/back")));      // loop
        QVERIFY(QFile::link(d.filePath("x/y/f"), d.filePath("x/tofile")));  // link to a file
        QVERIFY(QFile::link(d.filePath("gone"), d.filePath("x/dangling"))); // broken
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bSubDirs = true;
        st_.bShowDirs = true;
        st_.bShowFiles = true;
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        // Links are listed as what they point to and never walked into.
        const QStringList names = rowNames(st_.DBArr);
        QCOMPARE(sorted(names),
                 sorted(QStringList{"x/y/f", " x/y/back", " x/y", "x/tofile", "x/dangling", " x"}));
        // names is 0-based and store rows are 1-based, hence the +1; the link to a folder gets a
        // folder row.
        QVERIFY(st_.DBArr.IsFolderRow(names.indexOf(" x/y/back") + 1));
        QCOMPARE(st_.DBArr.SizeCell(names.indexOf("x/tofile") + 1),
                 st_.DBArr.SizeCell(names.indexOf("x/y/f") + 1));
        // A broken link has no target to stat, and it is listed as a non-folder row.
        QVERIFY(!st_.DBArr.IsFolderRow(names.indexOf("x/dangling") + 1));

        // Files only: the link to a folder is left out like the folder itself.
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bShowDirs = false;
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        QCOMPARE(sorted(rowNames(st_.DBArr)),
                 sorted(QStringList{"x/y/f", "x/tofile", "x/dangling"}));
    }

    void unreadableFolderGivesNothing()
    {
        // Root reads every folder: as root the case runs as an unprivileged user.
        if (testsupport::RanCaseUnprivileged())
            return;
        QTemporaryDir d;
        QDir(d.path()).mkpath("locked");
        makeFile(d.filePath("locked/secret"));
        makeFile(d.filePath("open"));
        // Mode 0 makes locked unreadable to a non-root user; with bShowDirs false its own row is
        // not listed either, so only "open" can remain.
        QVERIFY(::chmod(QFile::encodeName(d.filePath("locked")).constData(), 0) == 0);
        testsupport::MsgBoxRecorder boxes;
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bSubDirs = true;
        st_.bShowDirs = false;
        st_.bShowFiles = true;
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        ::chmod(QFile::encodeName(d.filePath("locked")).constData(), 0700);
        QCOMPARE(rowNames(st_.DBArr), QStringList{"open"});
        QVERIFY(boxes.calls.isEmpty());
    }

    void missingFolderGivesNothing()
    {
        testsupport::MsgBoxRecorder boxes;
        // A baseline scan of the fixture gives its six top-level rows.
        QCOMPARE(scan("*.*", false).size(), 6);
        st_.DBArr.Clear();
        st_.bGoOn = true;
        FillArrWFileNames(st_, out_, path("does-not-exist"), "*.*", QString());
        // A folder that is not there yields no rows and shows no message box.
        QCOMPARE(st_.DBArr.UpperBound(1), 0);
        QVERIFY(boxes.calls.isEmpty());
    }

    void relativePathArgument()
    {
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bSubDirs = false;
        st_.bShowFiles = true;
        st_.bShowDirs = true;
        // The fourth argument names a folder relative to the third; its rows keep the "Sub/"
        // prefix, and Sub/Deeper is left out because it does not match "*.txt".
        FillArrWFileNames(st_, out_, dir_.path(), "*.txt", "Sub");
        QCOMPARE(sorted(rowNames(st_.DBArr)),
                 sorted(QStringList{"Sub/a.txt", QString::fromUtf8("Sub/Ärger.txt")}));
    }

    // Kernel views are listed, never walked: /proc and /sys themselves with
    // subfolders give their own entries only, as the plain listing does.
    void pseudoFoldersListedNotWalked_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("threads");
        // Each pseudo folder is tried with 0 readers (the window's thread alone) and with 2.
        for (int threads : {0, 2}) {
            QTest::addRow("proc, %d readers", threads) << "/proc"
                                                       << "cpuinfo" << threads;
            // " kernel" is a folder row in /sys, so it has the leading space.
            QTest::addRow("sys, %d readers", threads) << "/sys"
                                                      << " kernel" << threads;
        }
    }
    void pseudoFoldersListedNotWalked()
    {
        QFETCH(QString, folder);
        QFETCH(QString, entry);
        QFETCH(int, threads);
        testsupport::MsgBoxRecorder boxes;
        const int threadsBefore = ScanThreads();
        SetScanThreads(threads);
        const QStringList flat = scanFolder(st_, out_, folder, false);
        QVERIFY(flat.contains(entry));
        const QStringList deep = scanFolder(st_, out_, folder, true);
        QVERIFY(deep.contains(entry));
        // The thread count is restored before the per-name checks, so that a failure there does
        // not carry it into later cases.
        SetScanThreads(threadsBefore);
        // A name with no slash lies in the listed folder itself, which proves nothing below it was
        // walked.
        for (const QString &name : deep)
            QVERIFY2(!name.contains(u'/'), qPrintable(name));
        QVERIFY(boxes.calls.isEmpty());
    }

    // A devtmpfs below the listed folder (as /dev is below "/") is listed as a
    // folder and not walked, while an ordinary folder beside it is.
    void devtmpfsBelowIsNotWalked_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("alone") << 0;
        QTest::newRow("2 readers") << 2;
    }
    void devtmpfsBelowIsNotWalked()
    {
        QFETCH(int, threads);
        QTemporaryDir d;
        QDir(d.path()).mkpath("dev");
        QDir(d.path()).mkpath("keep");
        makeFile(d.filePath("keep/inner.txt"));
        QProcess child;
        // unshare -m with private propagation gives the child its own mount namespace, so the bind
        // mount never reaches the host; in the sh script $0 is this binary, $1 the temp folder and
        // $2 the reader count, and exec replaces the shell with the scan child.
        child.start(QStringLiteral("unshare"),
                    {"-m", "--propagation", "private", "sh", "-c",
                     "mount --bind /dev \"$1/dev\" && exec \"$0\" --scan-child \"$1\" \"$2\"",
                     QCoreApplication::applicationFilePath(), d.path(), QString::number(threads)});
        // Allows the child up to 60 seconds.
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        const QStringList rows =
            QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // dev is listed as a folder row, keep is walked, and no row lies below dev.
        QVERIFY(rows.contains(" dev"));
        QVERIFY(rows.contains("keep/inner.txt"));
        for (const QString &name : rows)
            QVERIFY2(!name.startsWith("dev/"), qPrintable(name));
    }

    void escDuringScanKeepsPartialRows()
    {
        QTemporaryDir d;
        // 200 empty files; the hook stops the scan on its 60th yield, which falls while these rows
        // are being added.
        for (int i = 0; i < 200; ++i)
            makeFile(d.filePath(QStringLiteral("f%1").arg(i)));
        int calls = 0;
        platform::SetYieldHook([&] {
            if (++calls == 60)
                st_.bGoOn = false; // the Esc key, pressed while the scan yields
        });
        st_.DBArr.Clear();
        st_.bGoOn = true;
        st_.bShowFiles = true;
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        platform::SetYieldHook({});
        const qint64 rows = st_.DBArr.UpperBound(1);
        // Stopping keeps what was gathered: at least one row, but not all 200.
        QVERIFY2(rows > 0 && rows < 200, qPrintable(QString::number(rows)));
        // Every row that is there is complete.
        for (qint64 r = 1; r <= rows; ++r)
            QVERIFY(st_.DBArr.NameCell(r).startsWith(u'f'));
        const int after = calls;
        // bGoOn is still false and the store is not cleared, so this second call must leave the
        // rows just as they were.
        FillArrWFileNames(st_, out_, d.path(), "*.*", QString());
        QCOMPARE(st_.DBArr.UpperBound(1), rows); // stopped work stays stopped
        QCOMPARE(calls, after);
    }

    // A folder is statted entry by entry as its rows are appended, with the
    // window served between them, with or without reader threads: files
    // removed after the first row are not listed, and a folder of many files
    // is never statted in one stretch.
    void rowsAreStattedAsTheyAreAppended_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("subDirs");
        QTest::newRow("alone") << 0 << false;
        QTest::newRow("2 readers") << 2 << false;
        QTest::newRow("2 readers, subfolders") << 2 << true;
    }
    void rowsAreStattedAsTheyAreAppended()
    {
        QFETCH(int, threads);
        QFETCH(bool, subDirs);
        QTemporaryDir d;
        for (int i = 0; i < 50; ++i)
            makeFile(d.filePath(QStringLiteral("f%1").arg(i, 2, 10, QChar(u'0'))));
        QStringList removed;
        // On the first yield with exactly one row, and only once, every other file is deleted; a
        // scan that had already statted the whole folder would still list all 50.
        platform::SetYieldHook([&] {
            if (st_.DBArr.UpperBound(1) != 1 || !removed.isEmpty())
                return;
            const QString listed = st_.DBArr.NameCell(1);
            for (const QString &name : QDir(d.path()).entryList(QDir::Files))
                if (name != listed && QFile::remove(d.filePath(name)))
                    removed << name;
        });
        const int threadsBefore = ScanThreads();
        SetScanThreads(threads);
        // Files only, so every row comes from one of the 50 files.
        scanAt(d.path(), "*.*", subDirs, false, true);
        platform::SetYieldHook({});
        SetScanThreads(threadsBefore);
        QCOMPARE(removed.size(), 49);
        // Entries removed before they are statted are dropped and do not leave rows behind.
        QCOMPARE(st_.DBArr.UpperBound(1), 1);
    }

    // Reader threads change where the system calls run, nothing else: the
    // rows, their order (before any sort), sizes and times, and the rows kept
    // after an Esc are those of the scan on the window's thread alone.
    void readerThreadsGiveTheSameRows_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("subDirs");
        QTest::addColumn<bool>("dirs");
        QTest::addColumn<bool>("files");
        QTest::addColumn<int>("escAfterRows"); // 0: no Esc
        QTest::newRow("one folder") << "*.*" << false << true << true << 0;
        QTest::newRow("subfolders") << "*.*" << true << true << true << 0;
        QTest::newRow("subfolders, files only, pattern") << "*.txt" << true << false << true << 0;
        QTest::newRow("subfolders, folders only") << "*" << true << true << false << 0;
        QTest::newRow("nothing shown, subfolders walked") << "*.*" << true << false << false << 0;
        QTest::newRow("Esc after the first row") << "*.*" << true << true << true << 1;
        QTest::newRow("Esc after 7 rows") << "*.*" << true << true << true << 7;
        QTest::newRow("Esc after 40 rows") << "*.*" << true << true << true << 40;
        QTest::newRow("Esc after 90 rows, one folder") << "*.*" << false << true << true << 90;
    }

    void readerThreadsGiveTheSameRows()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, subDirs);
        QFETCH(bool, dirs);
        QFETCH(bool, files);
        QFETCH(int, escAfterRows);
        // Folders three deep, a wide one, links to a folder, a file and nowhere.
        QTemporaryDir d;
        QVERIFY(d.isValid());
        // Four top folders, each with three m folders that hold four sized files and a
        // leaf/deep.log, plus a top.txt whose size grows with i.
        for (int i = 0; i < 4; ++i) {
            const QString top = d.filePath(QStringLiteral("t%1").arg(i));
            for (int j = 0; j < 3; ++j) {
                const QString mid = top + QStringLiteral("/m%1").arg(j);
                QVERIFY(QDir().mkpath(mid + QStringLiteral("/leaf")));
                for (int k = 0; k < 4; ++k)
                    makeFile(mid + QStringLiteral("/f%1.txt").arg(k), 100 * k + j);
                makeFile(mid + QStringLiteral("/leaf/deep.log"), 7);
            }
            makeFile(top + QStringLiteral("/top.txt"), 1024 * i);
        }
        QVERIFY(QDir(d.path()).mkpath("wide"));
        for (int i = 0; i < 120; ++i)
            makeFile(d.filePath(QStringLiteral("wide/w%1.dat").arg(i)), i);
        makeFile(d.filePath(QStringLiteral("root.txt")), 5);
        QVERIFY(QFile::link(d.filePath("t1"), d.filePath("link-to-folder")));
        QVERIFY(QFile::link(d.filePath("root.txt"), d.filePath("link-to-file.txt")));
        QVERIFY(QFile::link(d.filePath("gone"), d.filePath("broken.txt")));
        // Enough rows in the listed folder itself for an Esc there.
        for (int i = 0; i < 100; ++i)
            makeFile(d.filePath(QStringLiteral("r%1.txt").arg(i)), i);

        // One scan with the given reader count; each row becomes name|size|mtime, and the total KB
        // is added as a last entry so that it is compared too.
        auto run = [&](int threads) {
            SetScanThreads(threads);
            if (escAfterRows > 0) {
                // escAfterRows is captured by value; the hook stops the scan at its first yield
                // once that many rows exist.
                platform::SetYieldHook([this, escAfterRows] {
                    if (st_.DBArr.UpperBound(1) >= escAfterRows)
                        st_.bGoOn = false; // the Esc key, pressed while the scan yields
                });
            }
            scanAt(d.path(), pattern, subDirs, dirs, files);
            platform::SetYieldHook({});
            QStringList rows;
            for (qint64 r = 1; r <= st_.DBArr.UpperBound(1); ++r)
                rows << st_.DBArr.NameCell(r) + u'|' + st_.DBArr.SizeCell(r) + u'|' +
                            QString::number(st_.DBArr.MTimeSecs(r));
            rows << QString::number(st_.dblTotalKB);
            return rows;
        };
        const int threadsBefore = ScanThreads();
        const QStringList alone = run(0);
        const QStringList pooled = run(2);
        // One reader is also checked, besides none and two.
        const QStringList onePooled = run(1);
        SetScanThreads(threadsBefore);
        QCOMPARE(pooled, alone);
        QCOMPARE(onePooled, alone);
        // The -1 drops the total-KB entry; the scan must stop at exactly the row count it was
        // given.
        if (escAfterRows > 0)
            QCOMPARE(alone.size() - 1, escAfterRows);
        else if (dirs || files)
            QVERIFY(alone.size() > 10);
    }
};

// The usual test main, reached unless the program runs as the scan child.
#define main testMain
// Expands to the usual main, renamed testMain by the define above.
FILELIST_TEST_MAIN(TestFolderScan)
#undef main

int main(int argc, char **argv)
{
    // Child mode takes exactly program, flag, folder and reader count; any other command line runs
    // the tests.
    if (argc == 4 && qstrcmp(argv[1], "--scan-child") == 0)
        return scanChild(argc, argv);
    return testMain(argc, argv);
}
#include "tst_folderscan.moc"
