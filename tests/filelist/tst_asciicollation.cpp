/*
 * Checks `AsciiCollation`, a table-driven byte comparison, against `QCollator` used with
 * case-insensitive numeric settings. It tests which locales the table can follow, and agreement on
 * random and hand-picked name pairs. It checks that a name split into two `Text` pieces compares
 * like the whole, and which names are eligible. It then tests `FileRowStore::Sort` by name on a
 * few thousand rows. Those rows sit in nested and non-ASCII folders, and the result is checked
 * against a stable sort done with `platform::NameCollator`.
 */
#include "FileListTestMain.h"

#include "filelist/AsciiCollation.h"
#include "filelist/FileRowStore.h"
#include "platform/Regional.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {
// These are the collator settings the table is built from and checked against. Case-insensitive
// means "a" and "A" compare equal, and numeric mode puts "x9" before "x10".
QCollator nameCollator(const char *locale)
{
    QCollator c{QLocale(QString::fromLatin1(locale))};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
}

// Both comparisons only promise a sign, not a magnitude, so results are reduced to -1, 0 or 1
// before they are tested for equality.
int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Names from an alphabet that meets the collator's corners: case, digit runs
// with leading zeros, punctuation it orders before letters, path separators.
QList<QByteArray> trickyNames(int count, quint32 seed)
{
    // The alphabet holds upper and lower case letters, the digits 0, 1, 9, 2 and 3 with a run of
    // zeros, spaces, punctuation and "/". Random picks from it often give names that share a start
    // and differ inside a number.
    static const QByteArray alphabet("aAbBcCzZ0001923.-_ ~/+!#(xX");
    // A fixed seed gives the same names on every run, so a failing pair reported by `QVERIFY2` can
    // be reproduced.
    QRandomGenerator rng(seed);
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QByteArray s;
        // `bounded(12)` yields 0 to 11, so each name is 1 to 12 characters long and never empty.
        const int len = 1 + int(rng.bounded(12));
        for (int j = 0; j < len; ++j)
            s += alphabet.at(int(rng.bounded(int(alphabet.size()))));
        out.append(s);
    }
    return out;
}
} // namespace

class TestAsciiCollation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Locales whose collation treats a letter pair as one letter are expected to report themselves
    // unusable, so callers fall back to the collator.
    void usable_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("usable");
        QTest::newRow("English") << "en_US" << true;
        QTest::newRow("German") << "de_DE" << true;
        QTest::newRow("French") << "fr_FR" << true;
        // Letter pairs that sort as one letter: the table cannot follow them.
        QTest::newRow("Czech ch") << "cs_CZ" << false;
        QTest::newRow("Danish aa") << "da_DK" << false;
    }
    void usable()
    {
        QFETCH(QString, locale);
        QFETCH(bool, usable);
        QCOMPARE(AsciiCollation(nameCollator(locale.toLatin1().constData())).Usable(), usable);
    }

    void agreesWithTheCollator_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << "en_US";
        QTest::newRow("German") << "de_DE";
    }
    // Compares each random name with the next one, 2999 comparisons for 3000 names, with `sign`
    // applied to both sides.
    void agreesWithTheCollator()
    {
        QFETCH(QString, locale);
        const QCollator coll = nameCollator(locale.toLatin1().constData());
        const AsciiCollation ascii(coll);
        QVERIFY(ascii.Usable());
        const QList<QByteArray> names = trickyNames(3000, 7);
        for (int i = 0; i + 1 < names.size(); ++i) {
            const QByteArray &a = names[i], &b = names[i + 1];
            QVERIFY2(sign(ascii.Compare(a, b)) ==
                         sign(coll.compare(QString::fromLatin1(a), QString::fromLatin1(b))),
                     (a + " <> " + b).constData());
        }
        // Names that part inside a number or after a long common start.
        const QList<QPair<QByteArray, QByteArray>> pairs{{"file123b", "file124"},
                                                         {"x0012", "x012"},
                                                         {"x19", "x2"},
                                                         {"ab10c", "ab9c"},
                                                         {"a.1", "a.01"},
                                                         {"report 2.txt", "report 10.txt"},
                                                         {"same/prefix/a", "same/prefix/A"},
                                                         {"v1.10.0", "v1.9.12"},
                                                         {"007", "7"},
                                                         {"a21", "a201"},
                                                         {"a9x", "a10x"}};
        // The fixed pairs differ inside a digit run, by leading zeros, or only by case after a
        // long shared start. Random names rarely hit these cases.
        for (const auto &[a, b] : pairs)
            QVERIFY2(sign(ascii.Compare(a, b)) ==
                         sign(coll.compare(QString::fromLatin1(a), QString::fromLatin1(b))),
                     (a + " <> " + b).constData());
        // Split into two pieces after a "/", the name compares the same.
        for (const QByteArray &a : names) {
            // When a name has no "/", `indexOf` returns -1, so `cut` is 0. The first piece is then
            // empty and the second piece holds the whole name. With "ab/c", `cut` is 3, giving
            // "ab/" and "c".
            const qsizetype cut = a.indexOf('/') + 1;
            const AsciiCollation::Text split{QByteArrayView(a).first(cut),
                                             QByteArrayView(a).sliced(cut)};
            // The right side is a one-piece `Text` with an empty second view. The result must
            // equal the plain comparison exactly, not only in sign.
            QCOMPARE(ascii.Compare(split, AsciiCollation::Text{names.first(), {}}),
                     ascii.Compare(a, names.first()));
        }
    }

    // The limit is 200 bytes: 200 digits pass and 201 fail. A name holding UTF-8 multibyte bytes
    // is not eligible, even though it is valid text.
    void eligibleNames()
    {
        QVERIFY(AsciiCollation::Eligible("dir/file 10.txt"));
        QVERIFY(!AsciiCollation::Eligible("caf\xC3\xA9.txt"));
        QVERIFY(AsciiCollation::Eligible(QByteArray(200, '7')));
        QVERIFY(!AsciiCollation::Eligible(QByteArray(201, '7')));
    }

    // `order` is 0 for ascending and 1 for descending. `fromSizeOrder` first sorts by the size
    // column, so the name sort starts from rows whose folders are scattered.
    void storeSortsLikeTheCollator_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("fromSizeOrder");
        QTest::addColumn<bool>("nameInsideABlock");
        QTest::newRow("ascending") << 0 << false << false;
        QTest::newRow("descending") << 1 << false << false;
        QTest::newRow("ascending, from a size order") << 0 << true << false;
        QTest::newRow("descending, from a size order") << 1 << true << false;
        // "a/b\uFF0Fm": the full-width solidus is "/" to the collator but for
        // its width, so this row of "a/" belongs between the rows of "a/b/".
        QTest::newRow("a name inside a folder's rows") << 0 << false << true;
        QTest::newRow("a name inside a folder's rows, descending") << 1 << true << true;
    }
    void storeSortsLikeTheCollator()
    {
        // A list long enough for the fast order, in nested folders whose names
        // start one another ("a/", "a/b/", "a.b/", "d01/" and "d1/", "cafe/"
        // and "café/"), some not ASCII, with the list's own folder first; the order must be the
        // collator's on the whole relative path, folder rows first, exact ties by bytes.
        QFETCH(int, order);
        QFETCH(bool, fromSizeOrder);
        QFETCH(bool, nameInsideABlock);
        // The empty string is the listed folder itself. The other entries are relative folder
        // paths ending in "/", several of which start with another entry.
        const QList<QByteArray> folders{"",
                                        "a/",
                                        "a/b/",
                                        "a/b/c/",
                                        "a.b/",
                                        "A/",
                                        "d01/",
                                        "d1/",
                                        "d1/x/",
                                        "d10/",
                                        "Z z/",
                                        "a-b/",
                                        "b/",
                                        "b/10/",
                                        "b/9/",
                                        "b/09/",
                                        "cafe/",
                                        "caf\xC3\xA9/",
                                        "cafe/x/",
                                        "caf\xC3\xA9/y/",
                                        "Stra\xC3\x9F"
                                        "e/",
                                        "strasse/",
                                        "u/",
                                        "\xC3\xBC/"};
        // Each folder takes about half of these random leaves. Each fixed leaf is appended twice
        // so that the store holds rows the collator sees as exact ties.
        QList<QByteArray> leaves = trickyNames(400, 11);
        // Names that are not ASCII: accents, an expansion, a letter of its own.
        for (const char *leaf :
             {"\xC3\xA9"
              "1",
              "e1", "E1", "\xC3\x9F", "ss", "\xC3\x98", "o", "caf\xC3\xA9", "cafe",
              "x\xC3\xBC"
              "10",
              "xu9"})
            leaves << QByteArray(leaf) << QByteArray(leaf);
        FileRowStore store;
        qint64 rows = 0;
        store.ReDim(1, qint64(folders.size()) * leaves.size() / 2, 1, 3);
        QRandomGenerator rng(5);
        for (const QByteArray &f : folders) {
            const std::uint32_t fi = store.AddFolder(f);
            // The start index is 0 or 1 and the step is 2, so different folders hold different
            // halves of the leaves.
            for (int i = int(rng.bounded(2)); i < leaves.size(); i += 2) {
                // Replacing "/" with "=" keeps a random leaf from adding a folder level to its
                // relative path.
                const QByteArray leaf = QByteArray(leaves[i]).replace('/', '=');
                if (++rows > store.UpperBound(1))
                    store.ReDim(1, rows, 1, 3);
                // About one row in five is a folder row, so folder and file rows mix within every
                // folder.
                if (rng.bounded(5) == 0)
                    store.SetFolderRow(rows, fi, leaf.constData(), leaf.size(), 0);
                else
                    store.SetFileRow(rows, fi, leaf.constData(), leaf.size(),
                                     qint64(rng.bounded(1000)), 0);
            }
            if (nameInsideABlock && f == "a/") {
                const QByteArray leaf = "b\xEF\xBC\x8F"
                                        "m";
                if (++rows > store.UpperBound(1))
                    store.ReDim(1, rows, 1, 3);
                // The row has a size of 1 byte and a time of 0. With about 24 folders and about
                // 211 leaves each, the total lands near 5000 rows.
                store.SetFileRow(rows, fi, leaf.constData(), leaf.size(), 1, 0);
            }
        }
        store.ReDim(1, rows, 1, 3);
        // The test needs more than 2000 rows so that the fast order, not a short-list path, is
        // what gets tested.
        QVERIFY(rows > 2000);

        struct Expected
        {
            bool folder;
            QByteArray path;
        };
        std::vector<Expected> expected;
        // The expected rows are captured before any sort, so their starting order matches the
        // store's row order.
        for (qint64 r = 1; r <= rows; ++r)
            expected.push_back({store.IsFolderRow(r), store.RelativePathBytes(r)});
        const QCollator coll = platform::NameCollator();
        // For `order` 0, folder rows come first; for `order` 1, the lambda puts file rows first.
        // Rows the collator holds equal return false and keep their row order, because the sort is
        // stable.
        std::stable_sort(
            expected.begin(), expected.end(), [&](const Expected &x, const Expected &y) {
                if (x.folder != y.folder)
                    return order == 0 ? x.folder : y.folder;
                const int c = coll.compare(QString::fromUtf8(x.path), QString::fromUtf8(y.path));
                return c != 0 ? (order == 0 ? c < 0 : c > 0) : false;
            });

        // Sorting by column 3, descending, with type 11 orders the rows by size, which breaks up
        // each folder's rows.
        if (fromSizeOrder)
            store.Sort(1, rows, 3, 1, 11); // rows of one folder no longer stand together
        // Column 1 with type 9 is the name sort; `order` chooses its direction.
        store.Sort(1, rows, 1, order, 9);
        for (qint64 r = 1; r <= rows; ++r) {
            const Expected &e = expected[std::size_t(r - 1)];
            QCOMPARE(store.IsFolderRow(r), e.folder);
            const QByteArray got = store.RelativePathBytes(r);
            // A differing path passes only when the collator holds it equal to the expected one.
            // Differences in the folder flag were already caught by the line above.
            if (got != e.path) {
                // Only rows the collator holds equal may stand in another order.
                QVERIFY2(coll.compare(QString::fromUtf8(got), QString::fromUtf8(e.path)) == 0,
                         (QByteArray::number(r) + ": " + got + " / " + e.path).constData());
            }
        }
    }
};

FILELIST_TEST_MAIN(TestAsciiCollation)
#include "tst_asciicollation.moc"
