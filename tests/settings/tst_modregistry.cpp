/*
 * Tests the path-based registry helpers RegExists, RegRead, RegWrite, RegDelete and RegShowError
 * against a new settings store for each case, with every message box caught by a recorder instead
 * of shown. init creates the store and the recorder before each test, and cleanup drops them in
 * the reverse order. Paths given to the Reg* helpers start with a root name such as HKCU, while
 * the raw helpers keyExists, rawValue and setRaw take the key below that root. Each case checks
 * both the return value and the exact list of box texts a call produces, and for most error rows
 * also the box title.
 */
#include "RegistryTestUtil.h"

#include "settings/modRegistry.h"

#include <QtTest>

using namespace regtest;

namespace {
// Application key relative to the current-user root, the form the raw helpers keyExists, rawValue
// and setRaw take.
const QString kApp = QStringLiteral("Software\\Korvenix\\Lystrand");
// The same key with its root name in front, the form RegRead, RegWrite, RegExists and RegDelete
// parse.
const QString kAppPath = QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand");
} // namespace

class TestModRegistry : public QObject
{
    Q_OBJECT

private:
    // Replaced in init, so no case sees values left by another.
    std::unique_ptr<FreshStore> store_;
    // Collects each message box the helpers raise; tests read it through calls and texts().
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;

private Q_SLOTS:
    void init()
    {
        store_ = std::make_unique<FreshStore>();
        boxes_ = std::make_unique<testsupport::MsgBoxRecorder>();
    }
    void cleanup()
    {
        boxes_.reset();
        store_.reset();
    }

    // Without a default, or with type 0, RegExists only looks: it returns false, creates neither
    // the value nor the key, and raises no box.
    void existsWithoutDefaultNeverWrites()
    {
        QVERIFY(!RegExists(kAppPath + "\\LtRW"));
        QVERIFY(!RegExists(kAppPath + "\\LtRW", QStringLiteral("50"), 0)); // type 0: no write
        QVERIFY(!keyExists(kApp));
        QVERIFY(boxes_->calls.isEmpty());
        QVERIFY(RegWrite(kAppPath + "\\LtRW", QStringLiteral("60"), 1));
        QVERIFY(RegExists(kAppPath + "\\LtRW"));
        // A path ending in a backslash names the key itself, which exists once a value has been
        // written into it.
        QVERIFY(RegExists(kAppPath + "\\"));
    }

    // With type 1 and a default, a missing value is created as a string and the call reports true.
    void existsCreatesWithDefault()
    {
        QVERIFY(RegExists(kAppPath + "\\LtRW", QStringLiteral("50"), 1));
        // The stored data is the text plus its terminating NUL, so "50" takes 3 bytes.
        QCOMPARE(rawValue(kApp, QStringLiteral("LtRW")).data, QByteArray("50\0", 3));
        QCOMPARE(RegRead(kAppPath + "\\LtRW"), QVariant(QStringLiteral("50")));
        // An existing value is not overwritten by the default.
        QVERIFY(RegExists(kAppPath + "\\LtRW", QStringLiteral("70"), 1));
        QCOMPARE(RegRead(kAppPath + "\\LtRW").toString(), QStringLiteral("50"));
        QVERIFY(boxes_->calls.isEmpty());
    }

    // RegWrite turns a bool into the text "True" or "False" rather than a number.
    void booleansAreStoredAsTrueFalse()
    {
        QVERIFY(RegWrite(kAppPath + "\\SDirs", true, 1));
        QVERIFY(RegWrite(kAppPath + "\\SFiles", false, 1));
        QCOMPARE(RegRead(kAppPath + "\\SDirs").toString(), QStringLiteral("True"));
        QCOMPARE(RegRead(kAppPath + "\\SFiles").toString(), QStringLiteral("False"));
    }

    // Each row gives the operation, the path, the expected return and the single box text
    // expected, where an empty text means no box.
    void messages_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message"); // empty: none
        const QString none;
        QTest::newRow("read missing value") << "read" << kAppPath + "\\Missing" << false
                                            << "Fehler: Fehler beim Lesen des Schlüssels";
        // A missing key under a known root gives the generic text, while a missing value under an
        // existing key gives the read error.
        QTest::newRow("read under missing key")
            << "read"
            << "HKCU\\Software\\Nowhere\\V" << false << "Fehler: Unbekannter Fehler";
        QTest::newRow("read unknown root")
            << "read"
            << "HKXY\\Software\\A" << false << "Fehler: Unbekannter Hauptschlüssel";
        // Only string values are readable through RegRead; the seeded REG_MULTI_SZ value fails
        // like a missing one.
        QTest::newRow("read multi sz") << "read" << kAppPath + "\\Multi" << false
                                       << "Fehler: Fehler beim Lesen des Schlüssels";
        QTest::newRow("read existing") << "read" << kAppPath + "\\LtRW" << true << none;
        // Deleting a value that is not there counts as success and raises no box.
        QTest::newRow("delete missing value") << "delete" << kAppPath + "\\Missing" << true << none;
        QTest::newRow("delete under missing key")
            << "delete"
            << "HKCU\\Software\\Nowhere\\V" << false << "Fehler: Unbekannter Fehler";
        QTest::newRow("delete unknown root")
            << "delete"
            << "HKXY\\Software\\A" << false << "Fehler: Unbekannter Hauptschlüssel";
        // The trailing backslash makes this a delete of the Software key itself, which has subkeys
        // and is refused.
        QTest::newRow("delete key with subkeys")
            << "delete"
            << "HKCU\\Software\\" << false << "Fehler: Unbekannter Fehler";
        // A value name of 16384 characters is refused by the store; nameLimitsAndBadPaths shows
        // 16383 is the longest accepted.
        QTest::newRow("write refused by the registry")
            << "write" << kAppPath + "\\" + QString(16384, 'n') << false
            << "Fehler: Unbekannter Fehler";
        // With no backslash there is no root to split off, so this is reported as an invalid key
        // rather than an unknown root.
        QTest::newRow("write without backslash")
            << "write"
            << "LtRW" << false << "Fehler: Ungültiger Schlüssel";
        QTest::newRow("write empty path") << "write"
                                          << "" << false << "Fehler: Ungültiger Schlüssel";
        QTest::newRow("write unknown root")
            << "write"
            << "HKXY\\Software\\A" << false << "Fehler: Unbekannter Hauptschlüssel";
        // write3 stores a character above 255 as binary data, and such a character cannot become
        // one byte.
        QTest::newRow("write binary above 255")
            << "write3" << kAppPath + "\\Bin" << false << "Fehler: Falsche Binärdaten";
        QTest::newRow("write dword not a number")
            << "write4" << kAppPath + "\\Num" << false << "Fehler: Unbekannter Fehler";
        // Unlike read, write and delete, an unknown root in RegExists returns false with no box.
        QTest::newRow("exists unknown root") << "exists"
                                             << "HKXY\\Software\\A" << false << none;
        QTest::newRow("exists empty path") << "exists"
                                           << "" << false << "Fehler: Ungültiger Schlüssel";
        QTest::newRow("exists backslash") << "exists"
                                          << "\\" << false << "Fehler: Ungültiger Schlüssel";
    }
    // Seeds a string value and a REG_MULTI_SZ value before every row, so the read-existing and
    // multi rows have data, then runs the row's operation and checks its result and messages.
    void messages()
    {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QVERIFY(setRaw(kApp, QStringLiteral("LtRW"), reg::REG_SZ, QByteArray("50\0", 3)));
        QVERIFY(setRaw(kApp, QStringLiteral("Multi"), reg::REG_MULTI_SZ, QByteArray("a\0\0", 3)));
        bool ok = false;
        if (op == "read") {
            const QVariant v = RegRead(path);
            ok = v.isValid();
        } else if (op == "delete") {
            ok = RegDelete(path);
        } else if (op == "write") {
            ok = RegWrite(path, QStringLiteral("x"), 1);
        } else if (op == "write3") {
            ok = RegWrite(path, QString::fromUtf8("\xe2\x82\xac"), 3);
        } else if (op == "write4") {
            ok = RegWrite(path, QStringLiteral("abc"), 4);
        } else if (op == "exists") {
            ok = RegExists(path);
        }
        QCOMPARE(ok, result);
        QCOMPARE(boxes_->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(boxes_->calls.first().title, QStringLiteral("Lystrand"));
        // Holds for every row, including the refused deletes of the Software key above it.
        QVERIFY(keyExists(kApp)); // a refused delete leaves the key
    }

    // Maps error numbers to the text after "Fehler: "; regerr::CannotOpen and regerr::Conversion
    // both fall back to the generic text.
    void showErrorTexts_data()
    {
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("-2147220985") << qint32(-2147220985) << "Keine Zuweisung möglich";
        QTest::newRow("-2147220990") << qint32(-2147220990) << "Ungültiger Schlüssel";
        QTest::newRow("-2147220989") << qint32(-2147220989) << "Unbekannter Hauptschlüssel";
        QTest::newRow("-2147220977")
            << qint32(-2147220977) << "Fehler beim Erstellen eines Schlüssels";
        QTest::newRow("-2147220987") << qint32(-2147220987) << "Schlüssel wird nicht erstellt";
        QTest::newRow("-2147220980") << qint32(-2147220980) << "Falsche Binärdaten";
        QTest::newRow("-2147220984") << qint32(-2147220984) << "Fehler beim Lesen des Schlüssels";
        QTest::newRow("open failure") << regerr::CannotOpen << "Unbekannter Fehler";
        QTest::newRow("conversion") << regerr::Conversion << "Unbekannter Fehler";
    }
    void showErrorTexts()
    {
        QFETCH(qint32, number);
        QFETCH(QString, text);
        // The exact comparison below shows the third field of RegError never reaches the box text.
        RegShowError(RegError{number, QStringLiteral("src"), QStringLiteral("not shown")});
        QCOMPARE(boxes_->texts(), QStringList{"Fehler: " + text});
    }

    // With a store already on disk and its folder made read-only, reads still work but a write
    // fails, and the box adds a sentence naming the store file and the system's reason.
    void readOnlyFolderWithStore()
    {
        // Folder permissions do not bind root: as root the case runs as an
        // unprivileged user.
        if (testsupport::RanCaseUnprivileged())
            return;
        QVERIFY(RegWrite(kAppPath + "\\LtRW", QStringLiteral("60"), 1));
        // Closing makes the next call open the store again, after the permission change.
        reg::CloseStore();
        const QString folder = QFileInfo(store_->storeFile()).absolutePath();
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(RegRead(kAppPath + "\\LtRW").toString(), QStringLiteral("60"));
        QVERIFY(!RegWrite(kAppPath + "\\SDirs", QStringLiteral("True"), 1));
        QCOMPARE(boxes_->texts(),
                 QStringList{"Fehler: Fehler beim Erstellen eines Schlüssels\n\nLystrand cannot "
                             "save its settings: the settings store \"" +
                             store_->storeFile() + "\" cannot be written (Permission denied)."});
        // Closed again before write permission returns, so no open store outlives the case.
        reg::CloseStore();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // With a plain file where the store's folder should be, every operation fails, and only the
    // first failure raises a box.
    void unwritableConfigFolder()
    {
        // A file where the store's folder belongs: nothing can be created there
        // (this holds for root too, unlike a folder without write permission).
        QFile blocker(store_->configHome() + "/lystrand");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Forces the next call to open the store again, which now meets the blocking file.
        reg::CloseStore();

        // Even RegExists with a default, which would create the value, returns false here.
        QVERIFY(!RegExists(kAppPath + "\\LtRW", QStringLiteral("50"), 1));
        QVERIFY(!RegRead(kAppPath + "\\LtRW").isValid());
        QVERIFY(!RegWrite(kAppPath + "\\LastDir\\1", QStringLiteral("|0|/|/|Fixed|1"), 1));
        // RegDelete also reports failure here, while deleting a missing value on a working store
        // succeeds.
        QVERIFY(RegDelete(kAppPath + "\\LastDir") == false);
        QVERIFY(!RegExists(kAppPath + "\\LastDir\\1"));
        // One cause, one message: the first failure says it and names the store.
        QCOMPARE(boxes_->texts(),
                 QStringList{"Fehler: Fehler beim Erstellen eines Schlüssels\n\nLystrand cannot "
                             "save its settings: the settings store \"" +
                             store_->storeFile() + "\" cannot be written (Not a directory)."});
    }
};

QTEST_GUILESS_MAIN(TestModRegistry)
#include "tst_modregistry.moc"
