// The list text written straight from the store's bytes and numbers against
// the cells' own texts, under the regional formats of two locales (each run
// in a process of its own, since the system locale is read once) and a time
// zone with daylight saving.

#include "StoreFixture.h"
#include "output/ListText.h"
#include "platform/Regional.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QLocale>
#include <QtTest>

#include <limits>

namespace {
// Unset in the parent, which main turns into one child run per locale; in each child it holds that
// locale, such as "de_DE.UTF-8", and initTestCase checks its part before the dot against the
// system locale's name.
const char *const kChildLocale = "LYSTRAND_LISTTEXT_LOCALE";

// Reads the arguments as local wall-clock time, which is Berlin time only because main gives every
// child TZ=Europe/Berlin; for a skipped or repeated local time QDateTime decides the instant.
qint64 berlin(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

// The line of a row as its cells give it.
QString lineFromCells(const FileRowStore &store, qint64 row, QChar sep)
{
    // The date field is formatted from the stored seconds with platform::DateTimeText instead of
    // being read from a cell, so that function is also the reference for DateTextCache; every
    // line, the last one too, ends in CR LF.
    return store.NameCell(row) + sep + platform::DateTimeText(store.MTimeSecs(row)) + sep +
           store.SizeCell(row) + QStringLiteral("\r\n");
}

QString textFromCells(const FileRowStore &store, QChar sep)
{
    QString text;
    // Rows run from 1 to UpperBound(1) inclusive; only a row whose shown name equals
    // ListFileName() exactly is dropped.
    for (qint64 row = 1; row <= store.UpperBound(1); ++row)
        if (store.NameCell(row) != ListFileName())
            text += lineFromCells(store, row, sep);
    return text;
}

std::vector<qint64> sampleSizes()
{
    // Fixed edge cases first: zero, single bytes, values on and around the 0.125 KB tie, powers of
    // 1024, a value just above 2^53 and the largest qint64; the loops below add 8096 more, where
    // duplicates do no harm.
    std::vector<qint64> sizes = {0,
                                 1,
                                 5,
                                 127,
                                 128, // 0.125 KB: an exact tie
                                 384,
                                 512,
                                 640,
                                 1023,
                                 1024,
                                 1536,
                                 10239,
                                 1048575,
                                 1048576,
                                 1073741824,
                                 999999999999,
                                 (qint64(1) << 53) + 1,
                                 std::numeric_limits<qint64>::max()};
    for (qint64 v = 0; v < 4096; ++v)
        sizes.push_back(v);
    // (v·256 + 128)/1024 is v/4 + 0.125 KB, so every value ends in .125, .375, .625 or .875 KB,
    // exactly halfway between two hundredths, and 2^(v%50) KB lifts the tie up to 2^49 KB; for v =
    // 1 this gives 256 + 128 + 2048 = 2432 bytes = 2.375 KB.
    for (qint64 v = 0; v < 2000; ++v)
        sizes.push_back(v * 256 + 128 + (qint64(1) << (v % 50)) * 1024); // ties at every magnitude
    quint64 x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // Shifting right by 1 to 63 bits clears at least the top bit, so each value is a
        // non-negative qint64, and the widths sweep from 63 bits down to 1; the fixed seed repeats
        // the list on every run.
        sizes.push_back(qint64(x >> (1 + i % 63)));
    }
    return sizes;
}

// Names of every kind, folder rows, the list file's own row, and times around
// midnight, the daylight-saving changes and far from today.
void fillVaried(FileRowStore &store)
{
    using testfixture::Row;
    const QDateTime noon(QDate(2021, 6, 1), QTime(12, 0, 0));
    std::vector<Row> rows = {
        {"", "Archive", std::nullopt, noon},
        {"", "notes.txt", 1280, noon},
        {"", "  DirListFile.txt", 77, noon},
        {"", " DirListFile.txt", std::nullopt,
         noon}, // a folder row whose cell is the list file's name
        {"", "\xEF\xBB\xBF  DirListFile.txt", 5, noon},
        {"Sub/", "  DirListFile.txt", 0, noon},
        {"", "M\xC3\xBCller \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC.txt", 4096, noon},
        {"\xC3\x9Cnter/", "emoji \xF0\x9F\x98\x80", 1, noon},
        {"\xC3\x9Cnter/", "Deeper", std::nullopt, noon},
        {"", "bad\xFF\xFEname", 2, noon},
        {"bad\xC0\xAF/", "leaf", 3, noon},
        {"", "surrogate\xED\xA0\x80", 4, noon},
        {"", "cut\xE2\x9C", 4, noon},
        {"",
         "\xEF\xBB\xBF"
         "bom.txt",
         6, noon},
        {"Sub/",
         "\xEF\xBB\xBF"
         "bom.txt",
         6, noon},
        {"",
         "non\xEF\xBF\xBE"
         "char",
         7, noon},
        {"", "odd;name\twith tab", 3 * 1024 * 1024, noon},
        {"", "", 8, noon},
    };
    // Each size gets its own row named size<i>, so a mismatch points back to its index in
    // sampleSizes().
    const std::vector<qint64> sizes = sampleSizes();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        rows.push_back({"s/", QByteArray("size") + QByteArray::number(qint64(i)), sizes[i], noon});
    // 0 and -1 straddle the epoch, -86400·400 lies 400 days before it, and the rest are local
    // times around midnights, both clock changes of 2021 and distant years.
    const std::vector<qint64> times = {
        0,
        -1,
        -86400 * 400,
        berlin(2004, 1, 31, 0, 0, 0),
        berlin(2004, 1, 31, 0, 0, 1),
        berlin(1999, 12, 31, 23, 59, 59),
        berlin(2021, 3, 28, 1, 59, 59), // just before the clocks go forward
        berlin(2021, 3, 28, 3, 0, 0),
        berlin(2021, 3, 28, 0, 0, 0),
        berlin(2021, 10, 31, 1, 59, 59),
        berlin(2021, 10, 31, 2, 30, 0), // the hour that comes twice
        berlin(2021, 10, 31, 2, 30, 0) + 3600,
        berlin(2021, 10, 31, 3, 0, 0),
        berlin(2021, 10, 31, 23, 59, 59),
        berlin(2021, 7, 4, 13, 5, 7),
        berlin(2100, 2, 28, 12, 0, 0),
        berlin(1950, 6, 15, 8, 30, 0),
    };
    for (std::size_t i = 0; i < times.size(); ++i)
        rows.push_back({"t/", QByteArray("time") + QByteArray::number(qint64(i)), 10,
                        QDateTime::fromSecsSinceEpoch(times[i])});
    // Every 97 s across three days holding both changes and plain midnights, in
    // order and back again, so cached days are reused and left.
    for (const qint64 start : {berlin(2021, 3, 27, 0, 0, 0), berlin(2021, 10, 30, 0, 0, 0)}) {
        // 259200 s in 97 s steps gives 2673 rows per start.
        for (qint64 t = start; t < start + 3 * 86400; t += 97)
            rows.push_back({"walk/", "up", 1, QDateTime::fromSecsSinceEpoch(t)});
        // Down from the end in 1013 s steps while still after the start: 1013·255 = 258315 is the
        // last step below 259200, so 256 rows per start.
        for (qint64 t = start + 3 * 86400; t > start; t -= 1013)
            rows.push_back({"walk/", "down", 1, QDateTime::fromSecsSinceEpoch(t)});
    }
    testfixture::fill(store, rows);
}
} // namespace

class TestListText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without the locale taking effect the comparison would prove little.
        const QByteArray expected = qgetenv(kChildLocale);
        QCOMPARE(QLocale::system().name().toUtf8(), expected.left(expected.indexOf('.')));
        // Berlin is UTC+2 in summer, so 7200 s shows that the TZ from main reached this process.
        QCOMPARE(QDateTime(QDate(2021, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void sizesAsTheLocaleWritesThem()
    {
        SizeText sizes;
        QByteArray mine;
        for (const qint64 v : sampleSizes()) {
            mine.clear();
            sizes.Append(mine, v);
            // The reference divides in double, and double(v) already rounds 2^53 + 1 to 2^53 and
            // the largest qint64 upward, so SizeText must match that rounding too.
            const QByteArray theirs = platform::FormatStandard(double(v) / 1024.0).toUtf8();
            if (mine != theirs)
                QFAIL(qPrintable(QStringLiteral("%1 bytes: %2, expected %3")
                                     .arg(v)
                                     .arg(QString::fromUtf8(mine), QString::fromUtf8(theirs))));
        }
    }

    void datesAsTheLocaleWritesThem()
    {
        // Every second of a day with a daylight-saving change, and of a plain one.
        DateTextCache dates;
        QByteArray mine;
        // One cache serves all three days, so both its reuse from second to second and its move
        // from one day to the next are compared.
        for (const qint64 start : {berlin(2021, 3, 28, 0, 0, 0), berlin(2021, 10, 31, 0, 0, 0),
                                   berlin(2022, 1, 15, 0, 0, 0)}) {
            // From 2 s before midnight to 2 s past 25 hours, 90004 seconds per start: enough for
            // the 25-hour autumn day, and past the 23-hour spring day into the next one.
            for (qint64 t = start - 2; t < start + 25 * 3600 + 2; ++t) {
                mine.clear();
                dates.AppendUtf8(mine, t);
                const QByteArray theirs = platform::DateTimeText(t).toUtf8();
                if (mine != theirs)
                    QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                                         .arg(t)
                                         .arg(QString::fromUtf8(mine), QString::fromUtf8(theirs))));
            }
        }
    }

    void listTextAsTheCellsGiveIt_data()
    {
        QTest::addColumn<char>("sep");
        QTest::addColumn<int>("flushBytes");
        QTest::addColumn<bool>("exact");
        QTest::newRow("clipboard") << '\t' << 0 << false;
        QTest::newRow("shown names in pieces") << ';' << 1000 << false;
        QTest::newRow("list file in pieces") << ';' << 1000 << true;
    }

    void listTextAsTheCellsGiveIt()
    {
        QFETCH(char, sep);
        QFETCH(int, flushBytes);
        QFETCH(bool, exact);
        FileRowStore store;
        fillVaried(store);
        QByteArray written;
        QByteArray text;
        // Chunks reach the callback in order and are appended; the callback returns true, so whole
        // must stay true, and whatever is still in text afterwards is appended next.
        const bool whole = BuildListText(
            store, sep, text, flushBytes,
            [&](QByteArrayView chunk) {
                written += chunk;
                return true;
            },
            exact ? ListNames::Exact : ListNames::Shown);
        QVERIFY(whole);
        written += text;
        if (exact) {
            // The list file: each name's own bytes, nothing else different.
            QByteArray bytes;
            for (qint64 row = 1; row <= store.UpperBound(1); ++row) {
                // A folder row's raw bytes get one leading space.
                const QByteArray name =
                    (store.IsFolderRow(row) ? " " : "") + store.RelativePathBytes(row);
                // Only an exact byte match is skipped, so near names such as the one led by a BOM
                // stay, as checked below.
                if (name == "  DirListFile.txt")
                    continue;
                // mid() drops the shown name and its separator from the cell-built line, e.g. 10
                // bytes for a 9-byte name, leaving date, size and CR LF, so only the name field
                // may differ from Shown.
                bytes += name + sep +
                         lineFromCells(store, row, QLatin1Char(sep))
                             .toUtf8()
                             .mid(store.NameCell(row).toUtf8().size() + 1);
            }
            QCOMPARE(written, bytes);
            QVERIFY(written.contains("\r\nbad\xFF\xFEname;"));
            QVERIFY(written.contains("\r\n\xEF\xBB\xBF  DirListFile.txt;"));
            return;
        }
        const QString expected = textFromCells(store, QLatin1Char(sep));
        // Equal line counts first, so a missing or extra line fails here instead of as a shifted
        // mismatch.
        QCOMPARE(written.count("\r\n"), expected.count(QStringLiteral("\r\n")));
        if (written != expected.toUtf8()) {
            // Name the first line that differs.
            const QList<QByteArray> mine = written.split('\n');
            const QList<QByteArray> theirs = expected.toUtf8().split('\n');
            for (qsizetype i = 0; i < std::min(mine.size(), theirs.size()); ++i)
                QCOMPARE(mine[i], theirs[i]);
        }
        // Decoding the written bytes must give back exactly the text the cells give.
        QCOMPARE(DecodeListText(written), expected);
    }

    void namesAsTheCellsGiveThem()
    {
        FileRowStore store;
        fillVaried(store);
        QString expected;
        // Names alone, each ending in CR LF, with the same rule for the list file's row as
        // textFromCells.
        for (qint64 row = 1; row <= store.UpperBound(1); ++row)
            if (store.NameCell(row) != ListFileName())
                expected += store.NameCell(row) + QStringLiteral("\r\n");
        QCOMPARE(BuildNameText(store), expected);
    }
};

int main(int argc, char **argv)
{
    // Once per locale, each in a process of its own.
    if (!qEnvironmentVariableIsSet(kChildLocale))
        return testsupport::RunPerLocale(
            argc, argv, kChildLocale,
            {QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8")},
            {{QStringLiteral("TZ"), QStringLiteral("Europe/Berlin")}});
    // Reached only in a child, where the locale and TZ chosen by the parent apply.
    QGuiApplication app(argc, argv);
    TestListText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listtext.moc"
