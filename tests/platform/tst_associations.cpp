/*
 * Tests opening files and URIs with their default programs through GIO, inside a private XDG tree
 * where system applications are hidden. Two recording handlers are installed there, one for
 * text/plain taking a file (%f) and one for a private URI scheme taking a URI (%u). recordedStarts
 * reads back the argument lists each handler was started with. Records pile up across test
 * functions, so most checks compare counts taken before and after a call. MsgBoxRecorder captures
 * the message boxes, so refusals are checked by text and icon without showing anything.
 */
#include "filelist/OpenWithAssoc.h"
#include "output/RecordingHandler.h"
#include "platform/Associations.h"
#include "platform/MousePointer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::MsgIcon;

class TestAssociations : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase, so the private tree lives across all
    // test functions.
    testsupport::TempXdg *xdg_ = nullptr;
    // One folder for the whole class; makeFile truncates, so a name used again gets fresh content.
    QTemporaryDir files_;
    QString textRecord_;
    QString uriRecord_;

    // Writes the content, closes the file and only then sets the permissions, so an execute bit
    // never gets in the way of the write. Returns the full path inside files_.
    QString makeFile(const QString &name, const QByteArray &content,
                     QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = QDir(files_.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        f.setPermissions(perms);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // GIO reads the associations once per process: the private tree must
        // be complete before the first look-up.
        xdg_ = new testsupport::TempXdg;
        testhandler::isolateSystemApps(*xdg_);
        textRecord_ = testhandler::installRecordingHandler(*xdg_, QStringLiteral("rec-text"),
                                                           {QStringLiteral("text/plain")},
                                                           QStringLiteral("%f"));
        uriRecord_ = testhandler::installRecordingHandler(
            *xdg_, QStringLiteral("rec-uri"), {QStringLiteral("x-scheme-handler/lystrandtest")},
            QStringLiteral("%u"));
    }

    void cleanupTestCase() { delete xdg_; }

    // OpenWithAssoc leaves the pointer busy (opensFileWithItsProgram checks this), so each test
    // starts from the default pointer.
    void cleanup() { platform::SetPointer(platform::Pointer::Default); }

    void opensFileWithItsProgram()
    {
        // The space in the name checks that the path reaches the handler as a single argument; the
        // recorded list must hold exactly one element.
        const QString path = makeFile(QStringLiteral("notes with space.txt"), "plain words\n");
        const auto app = platform::DefaultAppForFile(path);
        QVERIFY(app.found());
        QCOMPARE(app.contentType, QStringLiteral("text/plain"));

        testsupport::MsgBoxRecorder boxes;
        OpenWithAssoc(nullptr, path);
        QVERIFY(boxes.calls.isEmpty());
        // The pointer is already busy when OpenWithAssoc returns, before the handler's start is
        // recorded.
        QCOMPARE(platform::CurrentPointer(), platform::Pointer::Busy);
        // The start is asynchronous, so QTRY polls until the record appears.
        QTRY_COMPARE(testhandler::recordedStarts(textRecord_).size(), 1);
        QCOMPARE(testhandler::recordedStarts(textRecord_).first(), QStringList{path});
    }

    // Relative names are resolved inside files_ by refusals(); the empty path and "/gone" are used
    // as given. The icon is stored as an int column.
    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const QString missing = QStringLiteral("File can not be accessed!");
        const int critical = int(MsgIcon::Critical);
        QTest::newRow("empty path") << QString() << missing << critical;
        QTest::newRow("deleted file") << QStringLiteral("/gone") << missing << critical;
        QTest::newRow("hidden file") << QStringLiteral(".hidden.txt") << missing << critical;
        QTest::newRow("folder") << QStringLiteral("sub") << missing << critical;
        QTest::newRow("unknown type")
            << QStringLiteral("data.lystrandunknown") << QStringLiteral("No association found!")
            << int(MsgIcon::None);
        // A program file is handed to its associated program, never run: here there is none.
        QTest::newRow("program file")
            << QStringLiteral("prog") << QStringLiteral("No association found!")
            << int(MsgIcon::None);
    }

    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(int, icon);
        // Every row creates all the fixtures, so each case runs with the others present. The copy
        // of /bin/true with its owner-execute bit gives a real program file.
        makeFile(QStringLiteral(".hidden.txt"), "secret\n");
        makeFile(QStringLiteral("data.lystrandunknown"), QByteArray("\x00\x01\x02\xff", 4));
        QFile elf(QStringLiteral("/bin/true"));
        elf.open(QIODevice::ReadOnly);
        makeFile(QStringLiteral("prog"), elf.readAll(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(files_.path()).mkpath(QStringLiteral("sub"));
        QString full = path;
        if (!path.isEmpty() && !path.startsWith(u'/'))
            full = QDir(files_.path()).filePath(path);

        // After the box, a 200 ms wait gives any wrongly started handler time to record, so an
        // unchanged count means nothing was opened.
        const auto before = testhandler::recordedStarts(textRecord_).size();
        testsupport::MsgBoxRecorder boxes;
        OpenWithAssoc(nullptr, full);
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(int(boxes.calls.first().icon), icon);
        QTest::qWait(200);
        QCOMPARE(testhandler::recordedStarts(textRecord_).size(), before);
    }

    // The script has its execute bit set. The marker file would exist only if the script had
    // actually run.
    void scriptIsOpenedNotRun()
    {
        // A shell script is text: it goes to the text program and does not run.
        const QString marker = QDir(files_.path()).filePath(QStringLiteral("ran"));
        const QString script = makeFile(QStringLiteral("run.sh"),
                                        "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n",
                                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto before = testhandler::recordedStarts(textRecord_).size();
        testsupport::MsgBoxRecorder boxes;
        OpenWithAssoc(nullptr, script);
        QVERIFY(boxes.calls.isEmpty());
        QTRY_COMPARE(testhandler::recordedStarts(textRecord_).size(), before + 1);
        QCOMPARE(testhandler::recordedStarts(textRecord_).last(), QStringList{script});
        QVERIFY(!QFile::exists(marker));
    }

    // In the parent process, this reruns only this test function in a child with
    // GIO_LAUNCH_DESKTOP pointing at a missing helper, and it passes when the child exits with 0.
    // The other tests keep a working helper.
    void programCannotStart()
    {
        // GIO starts programs through a helper; without it every start fails.
        if (!testhandler::isChild()) {
            QCOMPARE(testhandler::runSelfAsChild("programCannotStart",
                                                 {{"GIO_LAUNCH_DESKTOP", "/nonexistent/launcher"}}),
                     0);
            return;
        }
        const QString path = makeFile(QStringLiteral("notes.txt"), "words\n");
        testsupport::MsgBoxRecorder boxes;
        OpenWithAssoc(nullptr, path);
        // The failure is reported with the path appended and with no icon.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Can not open ") + path});
        QCOMPARE(boxes.calls.first().icon, MsgIcon::None);
    }

    void uriSchemeHandler()
    {
        // A scheme with no installed handler is reported as not found instead of failing later at
        // launch.
        const auto none = platform::DefaultAppForScheme(QStringLiteral("lystrandnone"));
        QVERIFY(!none.found());

        const auto app = platform::DefaultAppForScheme(QStringLiteral("lystrandtest"));
        QVERIFY(app.found());
        const QByteArray shortUri = "lystrandtest:hello%20world";
        QVERIFY(platform::LaunchWithUri(app, shortUri).ok);
        QTRY_COMPARE(testhandler::recordedStarts(uriRecord_).size(), 1);
        // The handler receives the URI exactly as given, percent escape included.
        QCOMPARE(testhandler::recordedStarts(uriRecord_).last(),
                 QStringList{QString::fromLatin1(shortUri)});
    }

    // fits is padded to exactly kMaxArgumentBytes bytes and must launch and arrive whole. One more
    // byte must be refused before any start, with an error text that contains the two numbers
    // checked below.
    void uriAtTheArgumentLimit()
    {
        const auto app = platform::DefaultAppForScheme(QStringLiteral("lystrandtest"));
        const QByteArray head = "lystrandtest:";
        const QByteArray fits = head + QByteArray(platform::kMaxArgumentBytes - head.size(), 'a');
        const auto before = testhandler::recordedStarts(uriRecord_).size();
        QVERIFY(platform::LaunchWithUri(app, fits).ok);
        QTRY_COMPARE(testhandler::recordedStarts(uriRecord_).size(), before + 1);
        // Compares the length of the first received argument with the bytes sent.
        QCOMPARE(testhandler::recordedStarts(uriRecord_).last().first().size(), fits.size());

        const auto r = platform::LaunchWithUri(app, fits + 'a');
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("Argument list too long")), qPrintable(r.error));
        QVERIFY(r.error.contains(QStringLiteral("131072")));
        QVERIFY(r.error.contains(QStringLiteral("131071")));
        // Waits so that a start that should not have happened would have time to be recorded.
        QTest::qWait(200);
        QCOMPARE(testhandler::recordedStarts(uriRecord_).size(), before + 1);
    }
};

QTEST_MAIN(TestAssociations)
#include "tst_associations.moc"
