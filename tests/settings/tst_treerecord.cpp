/*
 * Checks the text record for one tree node: six fields joined by "|", namely parent key,
 * relationship, key, text, image and expanded flag. NodeRecord builds the record; EncodeTreeRecord
 * writes it, turning "|" into %7C, "%" into %25 and bytes that are not UTF-8 into %XX;
 * DecodeTreeRecord splits the text and gives every field back. UnescapeRecordField must leave
 * fields with no such escape exactly as they are, so records holding plain names still read
 * unchanged. SplitTreeRecord and DecodeTreeRecord between them decide how many fields a record
 * must have.
 */
#include "settings/TreeRecord.h"

#include "platform/FileNames.h"

#include <QtTest>

class TestTreeRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the node's fields, then the exact record text; a root has an empty parent and
    // relationship 0, while a child has relationship 4.
    void encode_data()
    {
        QTest::addColumn<bool>("hasParent");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("record");
        QTest::newRow("root drive") << false << ""
                                    << "/"
                                    << "/"
                                    << "Fixed" << true << "|0|/|/|Fixed|1";
        QTest::newRow("folder") << true << "/"
                                << "/home/"
                                << "home"
                                << "CF" << false << "/|4|/home/|home|CF|0";
        QTest::newRow("spaces and umlauts stay") << true << "/home/"
                                                 << "/home/Ä b/"
                                                 << "Ä b"
                                                 << "CF" << false << "/home/|4|/home/Ä b/|Ä b|CF|0";
        // The bar in key and text becomes %7C, so the record still splits into exactly six fields.
        QTest::newRow("bar") << true << "/x/"
                             << "/x/a|b/"
                             << "a|b"
                             << "CF" << true << "/x/|4|/x/a%7Cb/|a%7Cb|CF|1";
        // A literal "%" becomes %25, so an escape made by the encoder can be told apart from a "%"
        // in a name.
        QTest::newRow("percent") << true << "/x/"
                                 << "/x/100%/"
                                 << "100%"
                                 << "CF" << false << "/x/|4|/x/100%25/|100%25|CF|0";
        // Only the "%" is escaped, giving %257C, so decoding brings back the text "%7C" and not a
        // bar.
        QTest::newRow("escape lookalike") << true << "/x/"
                                          << "/x/%7C/"
                                          << "%7C"
                                          << "CF" << false << "/x/|4|/x/%257C/|%257C|CF|0";
        QTest::newRow("parent with bar") << true << "/a|b/"
                                         << "/a|b/c/"
                                         << "c"
                                         << "CF" << false << "/a%7Cb/|4|/a%7Cb/c/|c|CF|0";
        // Bytes that are not UTF-8 as %XX; the shown text has U+FFFD and stays.
        const auto exact = [](const char *bytes) { return platform::DecodeFileName(bytes); };
        QTest::newRow("byte not UTF-8") << true << "/x/" << exact("/x/d\xff/") << "d\uFFFD"
                                        << "CF" << true << "/x/|4|/x/d%FF/|d\uFFFD|CF|1";
        // One row mixes a non-UTF-8 byte in the parent, and a lone byte, a "%" and a bar in the
        // key, with a valid four-byte character that stays unescaped.
        QTest::newRow("bytes, percent, bar, emoji")
            << true << exact("/\xfe/") << exact("/\xfe/%\xc3|\xf0\x9f\x98\x80/") << "x"
            << "CF" << false << "/%FE/|4|/%FE/%25%C3%7C\U0001F600/|x|CF|0";
    }
    void encode()
    {
        QFETCH(bool, hasParent);
        QFETCH(QString, parent);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, image);
        QFETCH(bool, expanded);
        QFETCH(QString, record);
        // Encoding is compared with the exact text; the decoded relationship and expanded flag
        // come back as the strings "4"/"0" and "1"/"0", not as numbers.
        const TreeRecord r = NodeRecord(hasParent, parent, key, text, image, expanded);
        QCOMPARE(EncodeTreeRecord(r), record);
        const auto back = DecodeTreeRecord(record);
        QVERIFY(back);
        QCOMPARE(back->parentKey, hasParent ? parent : QString());
        QCOMPARE(back->relationship, hasParent ? QStringLiteral("4") : QStringLiteral("0"));
        QCOMPARE(back->key, key);
        QCOMPARE(back->text, text);
        QCOMPARE(back->image, image);
        QCOMPARE(back->expanded, expanded ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Only the upper-case escapes the encoder makes are decoded; a lone "%", other escapes,
    // lower-case hex, a cut-off escape and a byte below 80 hex are not among them.
    void unescapedRecordsReadUnchanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "/home/ann/";
        QTest::newRow("lone percent") << "50%";
        QTest::newRow("other escape") << "a%20b";
        QTest::newRow("lower case") << "a%7cb";
        QTest::newRow("percent at end") << "ab%2";
        QTest::newRow("lower-case byte") << "a%ffb";
        QTest::newRow("below 80") << "a%41b";
    }
    void unescapedRecordsReadUnchanged()
    {
        QFETCH(QString, field);
        QCOMPARE(UnescapeRecordField(field), field);
    }

    // Bytes escaped one by one that together are UTF-8 (a record edited by
    // hand) read as that character: one exact form per name.
    void escapedUtf8ReadsAsText()
    {
        QCOMPARE(UnescapeRecordField("/x/caf%C3%A9/"), QString::fromUtf8("/x/caf\xc3\xa9/"));
        // A lone escaped lead byte is not UTF-8 by itself, so it reads as the very name
        // DecodeFileName gives for that raw byte.
        QCOMPARE(UnescapeRecordField("/x/%C3/"), platform::DecodeFileName("/x/\xc3/"));
    }

    // A record needs six fields to decode; five fail, a null string fails, and fields after the
    // sixth are ignored.
    void fieldCounts()
    {
        QCOMPARE(SplitTreeRecord("/|4|/a/|a|CF").size(), 5);
        QVERIFY(!DecodeTreeRecord("/|4|/a/|a|CF"));
        QVERIFY(!DecodeTreeRecord(QString()));
        const auto seven = DecodeTreeRecord("/|4|/a/|a|CF|1|extra");
        QVERIFY(seven);
        QCOMPARE(seven->expanded, QStringLiteral("1"));
    }
};

// No GUI application is needed, since these functions only work on strings.
QTEST_GUILESS_MAIN(TestTreeRecord)
#include "tst_treerecord.moc"
