/*
 * Checks that SendDBArr passes the store's names to the desktop's mailto: handler as one URI, with
 * the given status text in the subject. initTestCase points the desktop at a temporary
 * configuration and, in the parent process only, installs a recording handler whose starts
 * recordedStarts(record_) reads back. The three handler tests skip in a child, while noMailProgram
 * reruns itself as a child, where no handler is installed. MsgBoxRecorder's calls hold the message
 * boxes raised during a send, and MailSession's SessionID shows whether a link is left open.
 */
#include "RecordingHandler.h"
#include "StoreFixture.h"
#include "output/MailSession.h"
#include "support/TestSupport.h"

#include <QUrl>
#include <QtTest>

namespace {
const QDateTime kTime(QDate(2003, 9, 9), QTime(14, 35, 12));

// Splits a recorded "mailto:?subject=..&body=.." back into its decoded fields.
QMap<QString, QString> decodeMailto(const QString &uri)
{
    QMap<QString, QString> out;
    const qsizetype q = uri.indexOf(u'?');
    // "mailto:" is 7 characters, so the recipient is whatever lies between it and the '?'; for
    // "mailto:?subject=…" it is empty.
    out[QStringLiteral("to")] = uri.mid(7, q - 7);
    for (const QString &pair : uri.mid(q + 1).split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        // Decoding comes after the split on '&' and the first '=', so a name like "notes &
        // more=100%.txt", sent as %26, %3D and %25, stays inside its field.
        out[pair.left(eq)] = QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1());
    }
    return out;
}
} // namespace

class TestMail : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase, so the temporary XDG directories and
    // the installed handler last for every test.
    testsupport::TempXdg *xdg_ = nullptr;
    QString record_;

private Q_SLOTS:
    void initTestCase()
    {
        xdg_ = new testsupport::TempXdg;
        testhandler::isolateSystemApps(*xdg_);
        // The handler exists only in the parent, so a child started by noMailProgram finds no
        // program for mailto: links.
        if (!testhandler::isChild())
            record_ = testhandler::installRecordingHandler(
                *xdg_, QStringLiteral("rec-mail"), {QStringLiteral("x-scheme-handler/mailto")},
                QStringLiteral("%u"));
    }

    void cleanupTestCase() { delete xdg_; }

    void sendsNamesAndSubject()
    {
        if (testhandler::isChild())
            QSKIP("needs the mail handler");
        FileRowStore store;
        testfixture::fill(store, {
                                     {"", "Archive", std::nullopt, kTime},
                                     {"", "notes & more=100%.txt", 1280, kTime},
                                     {"", "  DirListFile.txt", 10, kTime},
                                     {"Sub/", "ünïcode ?#.txt", 1, kTime},
                                 });
        // The status goes into the subject unchanged, wrapped as "Lystrand Mail: (" + status +
        // ")".
        const QString status = QStringLiteral("C:\\Data\\*.* (4 Rows/1,26 KB)");
        MailSession session;
        testsupport::MsgBoxRecorder boxes;
        SendDBArr(store, status, session);
        QVERIFY(boxes.calls.isEmpty());
        // 0 after a successful send: no link is left open.
        QCOMPARE(session.SessionID(), 0);
        // The handler is started outside this process, so the count is polled until exactly one
        // start is recorded.
        QTRY_COMPARE(testhandler::recordedStarts(record_).size(), 1);
        const QStringList args = testhandler::recordedStarts(record_).first();
        // A single argument, the URI that the "%u" placeholder was expanded to.
        QCOMPARE(args.size(), 1);
        // Line breaks in the body travel percent-encoded as CR LF.
        QVERIFY(args.first().contains(QStringLiteral("%0D%0A")));
        const auto fields = decodeMailto(args.first());
        QCOMPARE(fields.value(QStringLiteral("to")), QString());
        QCOMPARE(fields.value(QStringLiteral("subject")),
                 QStringLiteral("Lystrand Mail: (C:\\Data\\*.* (4 Rows/1,26 KB))"));
        // The folder row keeps its leading space, the Sub/ path stays in front of its name, the
        // list file's row is left out, and each line ends in CR LF.
        QCOMPARE(fields.value(QStringLiteral("body")),
                 QStringLiteral(" Archive\r\nnotes & more=100%.txt\r\nSub/ünïcode ?#.txt\r\n"));
    }

    void onlyTheListFileGivesEmptyText()
    {
        if (testhandler::isChild())
            QSKIP("needs the mail handler");
        FileRowStore store;
        testfixture::fill(store, {{"", "  DirListFile.txt", 10, kTime}});
        MailSession session;
        // Earlier tests' starts are counted first, so only this send's start is compared.
        const auto before = testhandler::recordedStarts(record_).size();
        SendDBArr(store, QStringLiteral("x"), session);
        QTRY_COMPARE(testhandler::recordedStarts(record_).size(), before + 1);
        QCOMPARE(decodeMailto(testhandler::recordedStarts(record_).last().first())
                     .value(QStringLiteral("body")),
                 QString());
    }

    void tooLongIsRefusedNotCut()
    {
        if (testhandler::isChild())
            QSKIP("needs the mail handler");
        FileRowStore store;
        testfixture::fillMany(store, 20000); // about 500 KB as a mailto: URI
        MailSession session;
        const auto before = testhandler::recordedStarts(record_).size();
        testsupport::MsgBoxRecorder boxes;
        SendDBArr(store, QStringLiteral("x"), session);
        QCOMPARE(boxes.calls.size(), 1);
        const QString text = boxes.calls.first().text;
        // The box names the URI's length and the limit of 131071, and no start is recorded, so the
        // URI is refused whole rather than cut down.
        QVERIFY2(text.startsWith(QStringLiteral("frmLystrand.SendDBArr : Argument list too long")),
                 qPrintable(text));
        QVERIFY(text.contains(QString::number(session.MailtoUri().size())));
        QVERIFY(text.contains(QStringLiteral("131071")));
        // The link stays open for the next send, as after any failed compose.
        QVERIFY(session.SessionID() != 0);
        // Waits 200 ms so that a late handler start would still be counted before the check.
        QTest::qWait(200);
        QCOMPARE(testhandler::recordedStarts(record_).size(), before);

        // The open link is used again by the next send, which then closes it.
        const qint64 link = session.SessionID();
        // After fill with one small row, the same session sends again without a new box and ends
        // with SessionID 0.
        testfixture::fill(store, {{"", "a.txt", 1, kTime}});
        SendDBArr(store, QStringLiteral("x"), session);
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(session.SessionID(), 0);
        QVERIFY(link != 0);
        QTRY_COMPARE(testhandler::recordedStarts(record_).size(), before + 1);
    }

    void noMailProgram()
    {
        // The parent reruns only this test as a child, where no mailto: handler was installed.
        if (!testhandler::isChild()) {
            QCOMPARE(testhandler::runSelfAsChild("noMailProgram"), 0);
            return;
        }
        FileRowStore store;
        testfixture::fill(store, {{"", "a.txt", 1, kTime}});
        MailSession session;
        testsupport::MsgBoxRecorder boxes;
        SendDBArr(store, QStringLiteral("x"), session);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("frmLystrand.SendDBArr : No mail program is set up to "
                                            "handle mailto: links")});
        // Unlike after the refused long URI, no link is open after this failure.
        QCOMPARE(session.SessionID(), 0);
    }
};

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
