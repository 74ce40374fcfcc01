/*
 * Checks FileRowStore and the helpers around it without any window: its bounds and resizing, the
 * cells of rows appended as the scan appends them, the bytes kept for names that do not decode,
 * Sort by name, date and size, and the ListSummary text. Rows go in through add, which splits a
 * relative path into a folder registered with AddFolder and a leaf passed to DBArrSatzNeu.
 * RecordingStatus keeps the status texts that call writes, so the tests can check where the row
 * count went.
 */
#include "FileListTestMain.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/FileRowStore.h"
#include "filelist/ListSummary.h"
#include "filelist/RowAppend.h"

#include <QtTest>

namespace {
struct RecordingStatus : StatusOutput
{
    QStringList captions, bar;
    void SetCaption(const QString &t) override { captions << t; }
    void SetStatusBarText(const QString &t) override { bar << t; }
};

// Appends a row the way the scan does, from a relative path like "Sub/a.txt".
void add(ProgramState &st, StatusOutput &out, const QByteArray &rel, std::optional<qint64> size,
         qint64 mtime = 1'700'000'000)
{
    // "Sub/a.txt" gives slash 3, folder "Sub/" and leaf "a.txt"; a name with no slash gives -1, so
    // the folder is "" and the leaf is the whole name.
    const qsizetype slash = rel.lastIndexOf('/');
    const QByteArray dir = rel.left(slash + 1);
    const QByteArray leaf = rel.mid(slash + 1);
    const std::uint32_t f = st.DBArr.AddFolder(dir);
    // An empty size makes a folder row; once st.bGoOn is off no row is added, as
    // appendRespectsStopAndMinimised shows.
    DBArrSatzNeu(st, out, st.DBArr, f, leaf.constData(), leaf.size(), size, mtime);
}

QStringList names(const FileRowStore &s)
{
    QStringList out;
    for (qint64 r = s.LowerBound(1); r <= s.UpperBound(1); ++r)
        out << s.NameCell(r);
    return out;
}
} // namespace

class TestRowStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyStateAndBounds()
    {
        FileRowStore s;
        s.Clear();
        // Rows 1 to 0: an empty store, lower bound 1 and upper bound 0.
        s.ReDim(1, 0, 1, 0);
        QCOMPARE(s.LowerBound(1), 1);
        QCOMPARE(s.UpperBound(1), 0);
        QCOMPARE(s.Count(1), 0);
        QCOMPARE(s.Count(2), 0);
        QVERIFY(!DBArrHasRows(s));
        QVERIFY(!s.Value(1, 1).isValid());
        // Row 0 is below the lower bound and, like row 1 of the empty store, reads as an invalid
        // QVariant.
        QVERIFY(!s.Value(0, 1).isValid());

        // Growing keeps what was written; new rows are empty; shrinking drops the tail.
        const std::uint32_t f = s.AddFolder("");
        s.ReDim(1, 1, 1, 3);
        // Row 1: folder f, the one-byte name "a", 10 bytes, modified at time 0.
        s.SetFileRow(1, f, "a", 1, 10, 0);
        s.ReDim(1, 3, 1, 3);
        QCOMPARE(s.UpperBound(1), 3);
        QCOMPARE(s.NameCell(1), QStringLiteral("a"));
        QVERIFY(!s.Value(2, 1).isValid());
        QVERIFY(DBArrHasRows(s));
        s.ReDim(1, 0, 1, 3);
        QVERIFY(!DBArrHasRows(s));
        QVERIFY(s.NameCell(1).isEmpty());
    }

    void cellsOfAppendedRows()
    {
        ProgramState st;
        RecordingStatus out;
        st.DBArr.ReDim(1, 0, 1, 0);
        add(st, out, "empty.bin", 0, 1'700'000'000);
        add(st, out, "Sub/Deeper/report.txt", 1536);
        add(st, out, "Sub", std::nullopt);
        add(st, out, "Sub/Deeper", std::nullopt);
        add(st, out, "big", 1048576);
        const FileRowStore &s = st.DBArr;
        QCOMPARE(s.UpperBound(1), 5);
        QCOMPARE(s.Count(2), 3);
        QCOMPARE(names(s),
                 (QStringList{"empty.bin", "Sub/Deeper/report.txt", " Sub", " Sub/Deeper", "big"}));
        QCOMPARE(s.Value(1, 3).toString(), QStringLiteral("0.00"));
        QCOMPARE(s.Value(2, 3).toString(), QStringLiteral("1.50"));
        // The size cell is KB with two decimals and grouping: 1536 / 1024 = 1.50, 1048576 / 1024 =
        // 1,024.00.
        QCOMPARE(s.Value(5, 3).toString(), QStringLiteral("1,024.00"));
        // A folder row's size cell reads "Directory" and counts 0 bytes.
        QCOMPARE(s.Value(3, 3).toString(), QStringLiteral("Directory"));
        QVERIFY(s.IsFolderRow(3));
        QCOMPARE(s.SizeBytes(3), 0);
        // The date cell is a date-time of the file's own instant, not text.
        const QVariant d = s.Value(1, 2);
        QCOMPARE(d.typeId(), QMetaType::QDateTime);
        QCOMPARE(d.toDateTime().toSecsSinceEpoch(), 1'700'000'000);
        QCOMPARE(d.toDateTime().timeSpec(), Qt::LocalTime);
        // Folder rows add no size.
        QCOMPARE(st.dblTotalKB, 1.5 + 1024.0);
        // The first row's count shows at once.
        QCOMPARE(out.bar.value(0), QStringLiteral("1 Rows - Press [Esc] to stop searching..."));
    }

    void appendRespectsStopAndMinimised()
    {
        ProgramState st;
        RecordingStatus out;
        st.DBArr.ReDim(1, 0, 1, 0);
        // With iWindowState 1 the row count goes to the caption and the status bar gets nothing.
        st.iWindowState = 1;
        add(st, out, "a", 5);
        QCOMPARE(out.captions, QStringList{"1 Rows - Press [Esc] to stop searching..."});
        QVERIFY(out.bar.isEmpty());
        st.bGoOn = false;
        // With bGoOn off "b" is not added, and the total holds only the 5 bytes of "a".
        add(st, out, "b", 7);
        QCOMPARE(st.DBArr.UpperBound(1), 1);
        QCOMPARE(st.dblTotalKB, 5 / 1024.0);
    }

    void undecodableNameKeepsItsBytes()
    {
        FileRowStore s;
        const std::uint32_t f = s.AddFolder("");
        s.ReDim(1, 1, 1, 3);
        // The name holds a byte that does not decode; RelativePathBytes returns it unchanged while
        // NameCell shows U+FFFD in its place.
        s.SetFileRow(1, f, "a\xff.txt", 6, 1, 0);
        QCOMPARE(s.RelativePathBytes(1), QByteArray("a\xff.txt"));
        QCOMPARE(s.NameCell(1), QStringView(u"a\uFFFD.txt").toString());
    }

    void sort_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // rows: name, size, mtime (see sort())
        QTest::newRow("name asc: folders first, numbers by value, no case")
            << 1 << 0 << QStringList{" B", " sub", "a.txt", "B.txt", "file2", "file10", "sub/x"};
        QTest::newRow("name desc")
            << 1 << 1 << QStringList{"sub/x", "file10", "file2", "B.txt", "a.txt", " sub", " B"};
        // The C locale's own collation ignores numbers; names still sort by value there.
        QTest::newRow("name asc, C locale")
            << 1 << 0 << QStringList{" B", " sub", "a.txt", "B.txt", "file2", "file10", "sub/x"};
        // By time alone: file10 (-100), sub (100), a.txt (200), B.txt (300), sub/x (400), file2
        // (500), B (600); folders are not put first here.
        QTest::newRow("date asc") << 2 << 0 << QStringList{"file10", " sub",  "a.txt", "B.txt",
                                                           "sub/x",  "file2", " B"};
        // Folders first, then files by bytes: 0, 1, 2048, 10000, 10240.
        QTest::newRow("size asc: bytes, folders first")
            << 3 << 0 << QStringList{" sub", " B", "sub/x", "B.txt", "file2", "file10", "a.txt"};
        // Descending puts the largest file first and the folder rows last.
        QTest::newRow("size desc")
            << 3 << 1 << QStringList{"a.txt", "file10", "file2", "B.txt", "sub/x", " sub", " B"};
    }

    void sort()
    {
        QFETCH(int, col);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        ProgramState st;
        RecordingStatus out;
        st.DBArr.ReDim(1, 0, 1, 0);
        // "file10" is 9.77 KB and "a.txt" 10.00 KB: as texts they would sort the other way.
        add(st, out, "file10", 10000, -100);
        add(st, out, "a.txt", 10240, 200);
        add(st, out, "sub/x", 0, 400);
        add(st, out, "sub", std::nullopt, 100);
        add(st, out, "B.txt", 1, 300);
        add(st, out, "file2", 2048, 500);
        add(st, out, "B", std::nullopt, 600);
        // The default locale is saved and put back, so the C locale case cannot change the cases
        // after it.
        const QLocale before;
        if (QByteArray(QTest::currentDataTag()).endsWith("C locale"))
            QLocale::setDefault(QLocale::c());
        // col picks the column and order 0 ascending or 1 descending, over rows 1 to the last.
        st.DBArr.Sort(1, st.DBArr.UpperBound(1), col, order, col == 1 ? 9 : col == 2 ? 4 : 11);
        QLocale::setDefault(before);
        QCOMPARE(names(st.DBArr), expected);
    }

    void longNameSortUsesTheSameOrder()
    {
        // Long lists sort through precomputed keys: the order must not change.
        ProgramState st;
        RecordingStatus out;
        st.DBArr.ReDim(1, 0, 1, 0);
        // 3000 rows added from 2999 down; odd numbers are spelled "File" and even ones "file", so
        // both case and number order are tested.
        for (int i = 2999; i >= 0; --i)
            add(st, out, (i % 2 ? "File" : "file") + QByteArray::number(i), i);
        st.DBArr.Sort(1, st.DBArr.UpperBound(1), 1, 0, 9);
        QCOMPARE(st.DBArr.NameCell(1), QStringLiteral("file0"));
        QCOMPARE(st.DBArr.NameCell(2), QStringLiteral("File1"));
        // Position 11 holds file10: by value it follows file0 to file9.
        QCOMPARE(st.DBArr.NameCell(11), QStringLiteral("file10"));
        QCOMPARE(st.DBArr.NameCell(3000), QStringLiteral("File2999"));
    }

    void summary_data()
    {
        QTest::addColumn<bool>("subdirs");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<double>("kb");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << false << qint64(0) << 0.0 << false
                                 << "/tmp/*.* (0 Rows/0.0 KB)";
        QTest::newRow("one row") << false << qint64(1) << 2.0 << false << "/tmp/*.* (1 Row/2.0 KB)";
        // 1024.0 KB still shows as KB; anything above turns to MB, so 1024.5 / 1024 ≈ 1.0 MB.
        QTest::newRow("1024 KB") << false << qint64(12) << 1024.0 << false
                                 << "/tmp/*.* (12 Rows/1,024.0 KB)";
        QTest::newRow("1024.5 KB")
            << false << qint64(2) << 1024.5 << false << "/tmp/*.* (2 Rows/1.0 MB)";
        QTest::newRow("subdirs MB")
            << true << qint64(987) << 12595.0 << false << "/tmp/*.* +subdirs (987 Rows/12.3 MB)";
        QTest::newRow("1,024,000 KB")
            << false << qint64(3) << 1024000.0 << false << "/tmp/*.* (3 Rows/1,000.0 MB)";
        // 1024000 KB is exactly 1000 MB and stays in MB; 1024001 KB is above it, so 1024001 /
        // 1048576 ≈ 0.98 shows as 1.0 GB.
        QTest::newRow("1,024,001 KB")
            << false << qint64(3) << 1024001.0 << false << "/tmp/*.* (3 Rows/1.0 GB)";
        QTest::newRow("aborted") << false << qint64(1) << 2.0 << true
                                 << "/tmp/*.* (1 Row/2.0 KB) !Search aborted!";
        QTest::newRow("no grouping in the count")
            << false << qint64(1234567) << 0.0 << false << "/tmp/*.* (1234567 Rows/0.0 KB)";
    }

    void summary()
    {
        QFETCH(bool, subdirs);
        QFETCH(qint64, rows);
        QFETCH(double, kb);
        QFETCH(bool, aborted);
        QFETCH(QString, expected);
        QCOMPARE(
            ListSummary(QStringLiteral("/tmp/"), QStringLiteral("*.*"), subdirs, rows, kb, aborted),
            expected);
    }
};

FILELIST_TEST_MAIN(TestRowStore)
#include "tst_rowstore.moc"
