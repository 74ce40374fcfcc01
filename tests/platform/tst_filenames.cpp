/*
 * Tests the conversion between raw file-name bytes and two string forms. The exact form comes from
 * DecodeFileName, and EncodeFileName turns it back into the same bytes. The display form comes
 * from DisplayFileName, which shows undecodable bytes as U+FFFD. The display form can be made from
 * the exact form or straight from the bytes, and the tests require both ways to agree.
 */
#include "platform/FileNames.h"

#include <QTest>

using namespace platform;

class TestFileNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each bad byte of an invalid sequence shows as its own U+FFFD: two for the overlong row,
    // three for the encoded surrogate, two for the cut sequence. A leading byte order mark stays
    // as U+FEFF, and tab and semicolon are kept.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("display");
        QTest::newRow("ascii") << QByteArray("a.txt") << QStringLiteral("a.txt");
        QTest::newRow("utf8") << QByteArray("caf\xc3\xa9.txt") << QStringLiteral("café.txt");
        QTest::newRow("latin1 byte")
            << QByteArray("caf\xe9.txt") << QStringLiteral("caf\uFFFD.txt");
        QTest::newRow("lone ff") << QByteArray("\xff.txt") << QStringLiteral("\uFFFD.txt");
        QTest::newRow("real U+FFFD")
            << QByteArray("\xef\xbf\xbd.txt") << QStringLiteral("\uFFFD.txt");
        QTest::newRow("emoji U+1F480")
            << QByteArray("\xf0\x9f\x92\x80") << QString::fromUtf8("\xf0\x9f\x92\x80");
        QTest::newRow("emoji then bad") << QByteArray("\xf0\x9f\x92\x80\x80")
                                        << QString::fromUtf8("\xf0\x9f\x92\x80\xef\xbf\xbd");
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xb2\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("cut sequence")
            << QByteArray("ab\xe2\x82") << QStringLiteral("ab\uFFFD\uFFFD");
        QTest::newRow("bom and tab") << QByteArray("\xef\xbb\xbf"
                                                   "a\tb;-c")
                                     << QStringLiteral("\uFEFFa\tb;-c");
        QTest::newRow("bom then bad")
            << QByteArray("\xef\xbb\xbf\xff") << QStringLiteral("\uFEFF\uFFFD");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, display);
        // Each row checks three things: decode then encode gives the bytes back, and both display
        // paths give the expected text.
        const QString exact = DecodeFileName(bytes);
        QCOMPARE(EncodeFileName(exact), bytes);
        QCOMPARE(DisplayFileName(exact), display);
        QCOMPARE(DisplayFileName(QByteArrayView(bytes)), display);
    }

    // Names that look alike on screen stay apart inside the program.
    void noClash()
    {
        const QString a = DecodeFileName(QByteArray("\xff.txt"));
        const QString b = DecodeFileName(QByteArray("\xfe.txt"));
        const QString c = DecodeFileName(QByteArray("\xef\xbf\xbd.txt"));
        QVERIFY(a != b && a != c && b != c);
        QVERIFY(HasForeignBytes(a));
        QVERIFY(!HasForeignBytes(c));
    }

    // Every byte except 0 and '/', placed between two ASCII letters, survives decode and encode.
    void everyByte()
    {
        for (int b = 1; b < 256; ++b) {
            if (b == '/')
                continue;
            const QByteArray bytes = QByteArray("x") + char(b) + "y";
            QCOMPARE(EncodeFileName(DecodeFileName(bytes)), bytes);
        }
        // Shown straight from bytes as through the exact form: every byte
        // after every lead byte, with and without a leading byte order mark
        // and continuation bytes after.
        for (const QByteArray &head : {QByteArray(), QByteArray("\xef\xbb\xbf")}) {
            for (const QByteArray &tail : {QByteArray(), QByteArray("\x80\x80")}) {
                for (int a = 1; a < 256; ++a) {
                    for (int b = 1; b < 256; ++b) {
                        const QByteArray bytes = head + char(a) + char(b) + tail;
                        QCOMPARE(DisplayFileName(QByteArrayView(bytes)),
                                 DisplayFileName(DecodeFileName(bytes)));
                    }
                }
            }
        }
    }
};

// No GUI is needed, so QTEST_GUILESS_MAIN creates only a core application.
QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
