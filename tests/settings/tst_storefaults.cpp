// A settings store that another program keeps locked, or that cannot be
// written: whole sessions (start, restore, save on exit) against a real store
// in a private config home, the unwritable ones in a child process under a
// read-only bind mount (so that they hold for root as well).

#include "settings/RegistryTestUtil.h"
#include "support/StoredSettings.h"
#include "tree/TreeTestUtil.h"

#include "settings/SettingsLoad.h"
#include "settings/TreeState.h"
#include "settings/modRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace treetest;
using testsupport::storedRecords;
using testsupport::storedValue;

namespace {

// A whole run: settings load, drives, restore, an option ticked, the save.
void session(Form &w, const QString &root)
{
    w.f.LoadSettings();
    addDrives(w.f, {root});
    LoadTVfromReg(w.f.List());
    w.f.TreeViewDirs->SetExpanded(node(w.f, root), true);
    w.st.strCurDir = root + u'/';
    w.f.chkShowDirs->setChecked(true);
    w.f.Form_Unload();
}

// In a child process: one session; every message box printed as a line.
int sessionChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::SetMsgBoxHook([](const platform::MsgBoxCall &c) {
        std::printf("box: %s\n", qPrintable(QString(c.text).replace(u'\n', QStringLiteral("\\n"))));
        std::fflush(stdout);
    });
    Form w;
    session(w, QString::fromLocal8Bit(argv[2]));
    reg::CloseStore();
    return 0;
}

// In a child process: holds the store's write lock until a line (or the end)
// comes on its input, as another program busy with the store would.
int holdLockChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    reg::Transaction hold;
    if (!hold.isActive())
        return 3;
    std::printf("locked\n");
    std::fflush(stdout);
    std::getchar();
    return 0;
}

QStringList boxesOf(const QByteArray &out)
{
    QStringList boxes;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("box: "))
            boxes << QString::fromUtf8(line.mid(5))
                         .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return boxes;
}

} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void unwritableStoreOneMessage_data();
    void unwritableStoreOneMessage();
    void busyStoreSaveIsWholeOrNothing();
    void busyStoreWaitsForTheLock();
    void busyAtStartIsNotReadOnly();
    void lockKeptPastTheWaitIsWaitedForOnce();

private:
    // Starts a child that holds the lock and returns once it holds it; this
    // program then waits up to `busyTimeoutMs` for a lock.
    void holdLock(QProcess &holder, int busyTimeoutMs);
    static void release(QProcess &holder);
    // A saved state of an earlier run: the drive collapsed, last folder "a".
    void earlierRun();

    std::unique_ptr<regtest::FreshStore> store_;
    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;
    QString root_;
};

void TestStoreFaults::init()
{
    store_ = std::make_unique<regtest::FreshStore>();
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = tmp_->path();
    for (const char *d : {"a", "b", "c"})
        mk(root_, QString::fromLatin1(d));
    boxes_ = std::make_unique<testsupport::MsgBoxRecorder>();
}

void TestStoreFaults::cleanup()
{
    reg::SetBusyTimeout(10000);
    boxes_.reset();
    tmp_.reset();
    store_.reset();
}

void TestStoreFaults::holdLock(QProcess &holder, int busyTimeoutMs)
{
    reg::SetBusyTimeout(busyTimeoutMs);
    reg::CloseStore(); // the holder must be able to open the store as it is
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock")});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
}

void TestStoreFaults::release(QProcess &holder)
{
    if (holder.state() != QProcess::Running)
        return;
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
}

void TestStoreFaults::earlierRun()
{
    const QString r = root_ + u'/';
    QVERIFY(RegWrite(SettingsKey() + QStringLiteral("\\LtRW"), QStringLiteral("50"), 1));
    QVERIFY(RegWrite(SettingsKey() + QStringLiteral("\\SDirs"), QStringLiteral("False"), 1));
    QVERIFY(RegWrite(SettingsKey() + QStringLiteral("\\SFiles"), QStringLiteral("True"), 1));
    QVERIFY(RegWrite(SettingsKey() + QStringLiteral("\\LastDir"), r, 1));
    QVERIFY(RegWrite(SettingsKey() + QStringLiteral("\\LastDir\\1"),
                     QStringLiteral("|0|%1|%2|Fixed|0").arg(r, root_), 1));
    reg::CloseStore();
}

void TestStoreFaults::unwritableStoreOneMessage_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    const QString sentence = QStringLiteral("\n\nLystrand cannot save its settings: the settings "
                                            "store \"%1\" cannot be written (%2).");
    // No store yet: the first default the settings load writes fails.
    QTest::newRow("folder where the file should be")
        << "folder"
        << "Fehler: Fehler beim Erstellen eines Schlüssels" +
               sentence.arg("{store}", "Is a directory");
    // The settings of an earlier run are read; the save on exit fails.
    QTest::newRow("read-only folder")
        << "ro-folder"
        << "Fehler: Unbekannter Fehler" + sentence.arg("{store}", "Read-only file system");
    QTest::newRow("read-only file")
        << "ro-file"
        << "Fehler: Unbekannter Fehler" + sentence.arg("{store}", "Read-only file system");
}

void TestStoreFaults::unwritableStoreOneMessage()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    const QString storeFile = reg::StorePath();
    QString bindTarget;
    if (how == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(storeFile));
    } else {
        earlierRun();
        bindTarget = how == QLatin1String("ro-file") ? storeFile : QFileInfo(storeFile).path();
    }
    const QStringList before = storedRecords();

    QProcess child;
    const QString self = QCoreApplication::applicationFilePath();
    if (bindTarget.isEmpty()) {
        child.start(self, {QStringLiteral("--session-child"), root_});
    } else {
        // Read-only for root too: a read-only bind mount in a private mount namespace.
        child.start(QStringLiteral("unshare"),
                    {"-m", "--propagation", "private", "sh", "-c",
                     "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
                     "exec \"$0\" --session-child \"$2\"",
                     self, bindTarget, root_});
    }
    QVERIFY(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
    QCOMPARE(boxesOf(out), QStringList{QString(message).replace("{store}", storeFile)});

    reg::CloseStore();
    QCOMPARE(storedRecords(), before);
    if (how != QLatin1String("folder"))
        QCOMPARE(storedValue(QString(), QStringLiteral("SDirs")), QStringLiteral("False"));
}

void TestStoreFaults::busyStoreSaveIsWholeOrNothing()
{
    earlierRun();
    const QStringList before = storedRecords();
    QVERIFY(!before.isEmpty());
    QProcess holder;
    holdLock(holder, 600);
    if (QTest::currentTestFailed())
        return;

    Form w;
    QStringList shown;
    {
        YieldHook hook([&] { shown << w.f.StatusBarText(); });
        session(w, root_);
    }
    // One message naming the store; nothing written one record at a time.
    QCOMPARE(boxes_->texts(),
             QStringList{"Fehler: Unbekannter Fehler\n\nLystrand could not save its settings: "
                         "the settings store \"" +
                         reg::StorePath() +
                         "\" stayed locked by another program for 0.6 seconds."});
    QVERIFY(shown.contains(
        QStringLiteral("Waiting for the settings store: another program is using it...")));
    release(holder);
    reg::CloseStore();
    QCOMPARE(storedRecords(), before);
    QCOMPARE(storedValue(QString(), QStringLiteral("SDirs")), QStringLiteral("False"));
}

void TestStoreFaults::busyStoreWaitsForTheLock()
{
    earlierRun();
    QProcess holder;
    holdLock(holder, 30000);
    if (QTest::currentTestFailed())
        return;

    Form w;
    QStringList shown;
    {
        // The other program finishes while the save waits and says so.
        YieldHook hook([&] {
            shown << w.f.StatusBarText();
            if (shown.last().startsWith(QLatin1String("Waiting")))
                release(holder);
        });
        session(w, root_);
    }
    QCOMPARE(holder.state(), QProcess::NotRunning);
    QVERIFY(boxes_->calls.isEmpty());
    QVERIFY(shown.contains(
        QStringLiteral("Waiting for the settings store: another program is using it...")));
    reg::CloseStore();
    // The whole new state: the drive expanded with its three folders, the option.
    QCOMPARE(storedRecords().size(), 4);
    QCOMPARE(storedRecords().first(), QStringLiteral("|0|%1/|%1|Fixed|1").arg(root_));
    QCOMPARE(storedValue(QString(), QStringLiteral("SDirs")), QStringLiteral("True"));
}

void TestStoreFaults::busyAtStartIsNotReadOnly()
{
    earlierRun();
    QProcess holder;
    holdLock(holder, 30000);
    if (QTest::currentTestFailed())
        return;

    Form w;
    w.f.LoadSettings();
    addDrives(w.f, {root_});
    LoadTVfromReg(w.f.List());
    // The restore read the store while it was locked.
    QCOMPARE(w.st.strCurDir, root_ + u'/');
    QVERIFY(boxes_->calls.isEmpty());
    QCOMPARE(holder.state(), QProcess::Running);
    release(holder);

    // The lock is gone by the time the save is due: it is written.
    w.f.chkShowDirs->setChecked(true);
    w.f.Form_Unload();
    QVERIFY(boxes_->calls.isEmpty());
    reg::CloseStore();
    QCOMPARE(storedValue(QString(), QStringLiteral("SDirs")), QStringLiteral("True"));
    QCOMPARE(storedRecords().value(0), QStringLiteral("|0|%1/|%1|Fixed|0").arg(root_));
}

void TestStoreFaults::lockKeptPastTheWaitIsWaitedForOnce()
{
    // Another program keeps the store locked past the wait. The first write
    // waits in full and reports it; later single writes (an option clicked,
    // a default written at start) give up at once instead of holding the
    // window for another whole wait each; the save at exit still waits in
    // full; once the lock is gone, writes go through and wait normally again.
    earlierRun();
    QProcess holder;
    holdLock(holder, 1500);
    if (QTest::currentTestFailed())
        return;
    const QString value = QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\LtRW");
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!RegWrite(value, QStringLiteral("1"), 1));
    QVERIFY2(waited.elapsed() >= 1500, qPrintable(QString::number(waited.elapsed())));
    waited.restart();
    QVERIFY(!RegWrite(value, QStringLiteral("2"), 1));
    QVERIFY(!RegExists(value + QStringLiteral("New"), QStringLiteral("3"), 1)); // a default
    // Two more full waits would take 3 s.
    QVERIFY2(waited.elapsed() < 1500, qPrintable(QString::number(waited.elapsed())));
    {
        waited.restart();
        reg::Transaction batch;
        QVERIFY(!batch.isActive());
        QVERIFY2(waited.elapsed() >= 1500, qPrintable(QString::number(waited.elapsed())));
    }
    QCOMPARE(
        boxes_->texts(),
        QStringList{QString::fromUtf8("Fehler: Fehler beim Erstellen eines Schl\xC3\xBCssels\n\n"
                                      "Lystrand could not save its settings: the settings "
                                      "store \"") +
                    reg::StorePath() + "\" stayed locked by another program for 1.5 seconds."});

    release(holder);
    QVERIFY(RegWrite(value, QStringLiteral("4"), 1));
    QCOMPARE(RegRead(value).toString(), QStringLiteral("4"));
    QCOMPARE(boxes_->calls.size(), 1);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--session-child") == 0)
        return sessionChild(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLockChild(argc, argv);
    QApplication app(argc, argv);
    TestStoreFaults tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_storefaults.moc"
