/*
 * Tests the registry-style API that sits on a settings store: RegCreateKeyExA and the other A
 * functions, the Transaction batch guard and clsRegistry, down to what each call leaves in its
 * outputs on failure. Cases cover size queries, Unicode case folding and exact name bytes,
 * enumeration order, name limits, delete rules, handles to deleted keys, nested batches, a batch
 * of 40000 values, concurrent writers, a process killed during a batch, and damaged store files.
 * The executable also serves as its own child process: main sends --writer and --batch arguments
 * to runWriter and runBatch before any Qt test starts. The helpers create, setSz, subkeys and
 * values wrap the API with UTF-8 QStrings, and init gives each case a fresh store.
 */
#include "RegistryTestUtil.h"

#include "platform/FileNames.h"
#include "settings/RegistryApi.h"
#include "settings/modRegistry.h"

#include <QtTest>

#include <cstdio>
#include <thread>

using namespace regtest;
using namespace reg;

namespace {

// Key relative to the current-user root that holds the numbered records used by the batch and
// damage cases.
const char *const kRecords = "Software\\Korvenix\\Lystrand\\LastDir";

// Opens or creates a key with full access and returns an empty HKEY on any failure; disposition,
// when given, tells a new key from an existing one.
HKEY create(const QString &path, DWORD *disposition = nullptr, HKEY root = HKEY_CURRENT_USER)
{
    HKEY k{};
    char noClass[1] = {};
    const LSTATUS rc = RegCreateKeyExA(root, path.toUtf8().constData(), 0, noClass, 0,
                                       KEY_ALL_ACCESS, nullptr, &k, disposition);
    return rc == ERROR_SUCCESS ? k : HKEY{};
}

// Stores text as UTF-8 with its terminating NUL counted, so "abc" takes 4 bytes, as querySizeRules
// expects.
LSTATUS setSz(HKEY k, const QString &name, const QString &text)
{
    const QByteArray d = text.toUtf8() + '\0';
    return RegSetValueExA(k, name.toUtf8().constData(), 0, REG_SZ,
                          reinterpret_cast<const BYTE *>(d.constData()), DWORD(d.size()));
}

// Lists subkey names by increasing index until the first call that fails, which normally reports
// no more items.
QStringList subkeys(HKEY k)
{
    QStringList out;
    char buf[2048];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass because the call overwrites it with the length of the name it
        // returned.
        DWORD n = sizeof buf;
        if (RegEnumKeyExA(k, i, buf, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // n excludes the NUL, so the view holds only the name's bytes.
        out << platform::DecodeFileName(QByteArrayView(buf, n));
    }
    return out;
}

// Names and texts of a key's values, in enumeration order.
QStringList values(HKEY k)
{
    QStringList out;
    // Static so the large buffer is not on the stack; it is sized for the longest value names the
    // tests write.
    static char name[70000];
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        DWORD type = 0;
        BYTE data[256];
        DWORD size = sizeof data;
        if (RegEnumValueA(k, i, name, &n, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        out << platform::DecodeFileName(QByteArrayView(name, n)) + "=" +
                   QString::fromUtf8(reinterpret_cast<const char *>(data), size ? size - 1 : 0);
    }
    return out;
}

// --- Child processes --------------------------------------------------------

// Writes n values, each in its own transaction.
int runWriter(const QString &prefix, int n)
{
    // Each setSz here runs without a Transaction, so it commits on its own; the first failure ends
    // the process with exit code 1, which the parent checks.
    HKEY k = create(QStringLiteral("Software\\Race"));
    for (int i = 0; i < n; ++i)
        if (setSz(k, prefix + QString::number(i), prefix) != ERROR_SUCCESS)
            return 1;
    RegCloseKey(k);
    return 0;
}

// Replaces the records in one batch and waits to be killed, either in the
// middle of the batch or just after its commit.
int runBatch(int n, bool commit)
{
    // Deletes and rewrites values 1 to n inside one Transaction; without commit it stops at n / 2,
    // which is 1000 of 2000, so the kill lands with half the values rewritten.
    HKEY k = create(QString::fromLatin1(kRecords));
    Transaction batch;
    if (!batch.isActive())
        return 1;
    for (int i = 1; i <= n; ++i) {
        RegDeleteValueA(k, QByteArray::number(i).constData());
        setSz(k, QString::number(i), QStringLiteral("new"));
        if (!commit && i == n / 2) {
            // Flushed so the parent's waitForReadyRead sees the line while this process sleeps.
            std::printf("mid\n");
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    batch.commit();
    std::printf("committed\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

class TestRegistryApi : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> store_;

private Q_SLOTS:
    // Each case starts from an empty store.
    void init() { store_ = std::make_unique<FreshStore>(); }
    void cleanup() { store_.reset(); }

    // A query with no buffer reports type and full size; a buffer that is too small, even of size
    // 0, gives ERROR_MORE_DATA with the size needed.
    void querySizeRules()
    {
        HKEY k = create(QStringLiteral("Software\\Q"));
        QVERIFY(k != HKEY{});
        QCOMPARE(setSz(k, QStringLiteral("sz"), QStringLiteral("abc")), ERROR_SUCCESS);
        QCOMPARE(RegSetValueExA(k, "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);

        DWORD type = 0, size = 0;
        QCOMPARE(RegQueryValueExA(k, "sz", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        QCOMPARE(type, REG_SZ);
        QCOMPARE(size, 4u); // counts the terminating NUL

        BYTE buf[8] = {};
        type = 0;
        size = 0;
        QCOMPARE(RegQueryValueExA(k, "sz", nullptr, &type, buf, &size), ERROR_MORE_DATA);
        QCOMPARE(type, REG_SZ);
        QCOMPARE(size, 4u);
        size = 2;
        QCOMPARE(RegQueryValueExA(k, "sz", nullptr, &type, buf, &size), ERROR_MORE_DATA);
        QCOMPARE(size, 4u);
        size = sizeof buf;
        // Value names match without regard to case: "SZ" reads the value stored as "sz".
        QCOMPARE(RegQueryValueExA(k, "SZ", nullptr, &type, buf, &size), ERROR_SUCCESS);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), int(size)), QByteArray("abc\0", 4));

        size = 0;
        // A zero-length binary value succeeds even with a size of 0.
        QCOMPARE(RegQueryValueExA(k, "empty", nullptr, &type, buf, &size), ERROR_SUCCESS);
        QCOMPARE(size, 0u);
        QCOMPARE(type, REG_BINARY);
        QCOMPARE(RegQueryValueExA(k, "missing", nullptr, &type, buf, &size), ERROR_FILE_NOT_FOUND);

        HKEY none{};
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &none),
                 ERROR_FILE_NOT_FOUND);
        RegCloseKey(k);
    }

    // Key and value names compare without regard to case across Unicode, not only ASCII, and the
    // first spelling stored is the one kept.
    void namesFoldOverUnicodeAndKeepFirstSpelling()
    {
        DWORD disposition = 0;
        HKEY k = create(QStringLiteral("Software\\Ärger\\Жук"), &disposition);
        QCOMPARE(disposition, REG_CREATED_NEW_KEY);
        RegCloseKey(k);
        // Differently cased letters in all three parts still find the key made above.
        k = create(QStringLiteral("SOFTWARE\\äRGER\\жУК"), &disposition);
        QCOMPARE(disposition, REG_OPENED_EXISTING_KEY);
        QCOMPARE(setSz(k, QStringLiteral("Σίσυφος"), QStringLiteral("1")), ERROR_SUCCESS);
        QCOMPARE(setSz(k, QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("2")), ERROR_SUCCESS);
        // The second spelling changed the data but not the stored name.
        QCOMPARE(values(k), QStringList{QStringLiteral("Σίσυφος=2")});
        RegCloseKey(k);

        HKEY sw{};
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &sw), ERROR_SUCCESS);
        // Listed with the spelling from the first create, although "software" and "SOFTWARE" were
        // also used.
        QCOMPARE(subkeys(sw), QStringList{QStringLiteral("Ärger")});
        RegCloseKey(sw);
    }

    // Names that are not UTF-8 are refused, not merged with the U+FFFD name
    // they would decode to; a leading U+FEFF is part of a name.
    void namesAreKeptExactly()
    {
        HKEY k = create(QStringLiteral("Software\\N"));
        // A name that truly contains U+FFFD is valid UTF-8 and is accepted.
        QCOMPARE(setSz(k, QStringLiteral("caf\u00e9\ufffd"), QStringLiteral("text")),
                 ERROR_SUCCESS);
        const QByteArray foreign("caf\xe9\xff");
        const QByteArray data("x", 2);
        QCOMPARE(RegSetValueExA(k, foreign.constData(), 0, REG_SZ,
                                reinterpret_cast<const BYTE *>(data.constData()), 2),
                 ERROR_NO_UNICODE_TRANSLATION);
        DWORD type = 7, size = 0;
        QCOMPARE(RegQueryValueExA(k, foreign.constData(), nullptr, &type, nullptr, &size),
                 ERROR_NO_UNICODE_TRANSLATION);
        // A failed query still resets the type from 7 to REG_NONE.
        QCOMPARE(type, REG_NONE);
        QCOMPARE(RegDeleteValueA(k, foreign.constData()), ERROR_NO_UNICODE_TRANSLATION);
        // Preset to a nonzero handle so the check below proves the failed call cleared it.
        HKEY sub = HKEY{0x4242};
        char noClass[1] = {};
        QCOMPARE(RegCreateKeyExA(k, "d\xff", 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
                 ERROR_NO_UNICODE_TRANSLATION);
        QCOMPARE(std::uintptr_t(sub), std::uintptr_t(0));
        QCOMPARE(RegOpenKeyExA(k, "d\xfe", 0, KEY_READ, &sub), ERROR_NO_UNICODE_TRANSLATION);
        QCOMPARE(RegDeleteKeyA(k, "d\xfe"), ERROR_NO_UNICODE_TRANSLATION);
        // Only the valid name from the start of the case was stored.
        QCOMPARE(values(k), QStringList{QStringLiteral("caf\u00e9\ufffd=text")});

        // "\uFEFFbom" and "bom" are two names.
        QCOMPARE(setSz(k, QStringLiteral("\ufeffbom"), QStringLiteral("1")), ERROR_SUCCESS);
        QCOMPARE(setSz(k, QStringLiteral("bom"), QStringLiteral("2")), ERROR_SUCCESS);
        RegCloseKey(create(QStringLiteral("Software\\N\\\ufeffsub")));
        QCOMPARE(subkeys(k), QStringList{QStringLiteral("\ufeffsub")});
        QCOMPARE(values(k).mid(1),
                 (QStringList{QStringLiteral("\ufeffbom=1"), QStringLiteral("bom=2")}));
        RegCloseKey(k);
    }

    // A failed call leaves no stale handle or type behind.
    void failedCallsClearOutputs()
    {
        // Preset so each failed call below must write 0 into the handle.
        HKEY k = HKEY{0x4242};
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &k),
                 ERROR_FILE_NOT_FOUND);
        QCOMPARE(std::uintptr_t(k), std::uintptr_t(0));
        k = HKEY{0x4242};
        char noClass[1] = {};
        // A leading backslash leaves an empty first name in the path.
        QCOMPARE(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Bad", 0, noClass, 0, KEY_ALL_ACCESS, nullptr,
                                 &k, nullptr),
                 ERROR_BAD_PATHNAME);
        QCOMPARE(std::uintptr_t(k), std::uintptr_t(0));
        k = HKEY{0x4242};
        QCOMPARE(RegCreateKeyExA(HKEY_CURRENT_USER, nullptr, 0, noClass, 0, KEY_ALL_ACCESS, nullptr,
                                 &k, nullptr),
                 ERROR_INVALID_PARAMETER);
        QCOMPARE(std::uintptr_t(k), std::uintptr_t(0));

        k = create(QStringLiteral("Software\\Out"));
        QCOMPARE(setSz(k, QStringLiteral("v"), QStringLiteral("abc")), ERROR_SUCCESS);
        DWORD type = 7, size = 0;
        QCOMPARE(RegQueryValueExA(k, "missing", nullptr, &type, nullptr, &size),
                 ERROR_FILE_NOT_FOUND);
        QCOMPARE(type, REG_NONE);
        // Too small a buffer still reports the type and the size.
        BYTE one[1];
        size = 1;
        QCOMPARE(RegQueryValueExA(k, "v", nullptr, &type, one, &size), ERROR_MORE_DATA);
        QCOMPARE(type, REG_SZ);
        QCOMPARE(size, DWORD(4));
        char name[8];
        DWORD n = sizeof name;
        type = 7;
        // Index 1 is past the only value; the type is still reset.
        QCOMPARE(RegEnumValueA(k, 1, name, &n, nullptr, &type, nullptr, nullptr),
                 ERROR_NO_MORE_ITEMS);
        QCOMPARE(type, REG_NONE);
        type = 7;
        // A handle that was never opened is rejected, and the type is reset as on the other
        // failures.
        QCOMPARE(RegQueryValueExA(HKEY{0x4242}, "v", nullptr, &type, nullptr, &size),
                 ERROR_INVALID_HANDLE);
        QCOMPARE(type, REG_NONE);
        RegCloseKey(k);
    }

    // Subkeys list sorted without regard to case, whatever the creation order, while values list
    // in the order first stored, with a deleted value's place gone.
    void enumerationOrder()
    {
        HKEY k = create(QStringLiteral("Software\\Order"));
        for (const char *name : {"b", "A", "C", "a1"})
            RegCloseKey(create(QStringLiteral("Software\\Order\\") + name));
        // Created as b, A, C, a1 but listed as A, a1, b, C.
        QCOMPARE(subkeys(k), QStringList({"A", "a1", "b", "C"}));

        for (const char *name : {"z", "a", "m"})
            setSz(k, name, name);
        setSz(k, QStringLiteral("Z"), QStringLiteral("again")); // keeps its place and spelling
        QCOMPARE(RegDeleteValueA(k, "a"), ERROR_SUCCESS);
        setSz(k, QStringLiteral("b"), QStringLiteral("b"));
        // z, a, m were stored; "Z" updated z in place, a was removed, and b was added at the end.
        QCOMPARE(values(k), QStringList({"z=again", "m=m", "b=b"}));

        char buf[4];
        DWORD n = sizeof buf;
        // Index 4 is past the four subkeys.
        QCOMPARE(RegEnumKeyExA(k, 4, buf, &n, nullptr, nullptr, nullptr, nullptr),
                 ERROR_NO_MORE_ITEMS);
        n = 2; // "a1" and its NUL need 3
        QCOMPARE(RegEnumKeyExA(k, 1, buf, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
        n = sizeof buf;
        // Index 3 is past the three values.
        QCOMPARE(RegEnumValueA(k, 3, buf, &n, nullptr, nullptr, nullptr, nullptr),
                 ERROR_NO_MORE_ITEMS);
        RegCloseKey(k);
    }

    // result is 0 for success, otherwise the status the create or setSz call returned; key names
    // are limited in characters, not bytes, since 255 umlauts of 2 UTF-8 bytes each pass.
    void nameLimitsAndBadPaths_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("result");
        QTest::newRow("key 255") << "Software\\" + QString(255, 'k') << "v" << 0;
        QTest::newRow("key 255 umlauts") << "Software\\" + QString(255, QChar(0xe4)) << "v" << 0;
        QTest::newRow("key 256") << "Software\\" + QString(256, 'k') << "v" << 87;
        QTest::newRow("value 16383") << "Software\\V" << QString(16383, 'v') << 0;
        QTest::newRow("value 16384") << "Software\\V" << QString(16384, 'v') << 87;
        QTest::newRow("leading backslash") << "\\Software\\V"
                                           << "v" << 161;
        QTest::newRow("empty name inside") << "Software\\\\V"
                                           << "v" << 161;
        QTest::newRow("trailing backslash") << "Software\\V\\"
                                            << "v" << 0;
    }
    // When create fails, opening the same path must fail with the same status, so both calls check
    // paths alike.
    void nameLimitsAndBadPaths()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, result);
        HKEY k{};
        char noClass[1] = {};
        LSTATUS rc = RegCreateKeyExA(HKEY_CURRENT_USER, key.toUtf8().constData(), 0, noClass, 0,
                                     KEY_ALL_ACCESS, nullptr, &k, nullptr);
        if (rc == ERROR_SUCCESS) {
            rc = setSz(k, value, QStringLiteral("x"));
            RegCloseKey(k);
        } else {
            HKEY o{};
            QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, key.toUtf8().constData(), 0, KEY_READ, &o),
                     rc);
        }
        QCOMPARE(rc, result);
    }

    // A key with subkeys cannot be deleted, delete matches names without regard to case, and an
    // empty path names the root, which is refused.
    void deleteRules()
    {
        RegCloseKey(create(QStringLiteral("Software\\D\\Sub")));
        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D"), ERROR_ACCESS_DENIED);
        QVERIFY(keyExists(QStringLiteral("Software\\D\\Sub")));
        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D\\sub"), ERROR_SUCCESS);
        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D\\Sub"), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED); // a root stays
    }

    // A handle to a deleted key keeps pointing at that key: its calls report ERROR_KEY_DELETED
    // even after a new key of the same name exists.
    void handleOfDeletedKey()
    {
        HKEY k = create(QStringLiteral("Software\\Gone"));
        QCOMPARE(setSz(k, QStringLiteral("v"), QStringLiteral("x")), ERROR_SUCCESS);
        QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_SUCCESS);
        // A key of the same name made afterwards is another key.
        RegCloseKey(create(QStringLiteral("Software\\Gone")));
        DWORD size = 0;
        QCOMPARE(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
        QCOMPARE(setSz(k, QStringLiteral("v"), QStringLiteral("y")), ERROR_KEY_DELETED);
        char buf[16];
        DWORD n = sizeof buf;
        QCOMPARE(RegEnumValueA(k, 0, buf, &n, nullptr, nullptr, nullptr, nullptr),
                 ERROR_KEY_DELETED);
        QCOMPARE(RegCloseKey(k), ERROR_SUCCESS);
        // The first close released the handle, so a second close finds no such handle.
        QCOMPARE(RegCloseKey(k), ERROR_INVALID_HANDLE);
        // The new key of the same name starts without the old key's value.
        QVERIFY(!rawValue(QStringLiteral("Software\\Gone"), QStringLiteral("v")).found);
    }

    // A Transaction that ends without commit rolls back its writes; a nested one rolls back only
    // its own writes, and the outer commit keeps the rest.
    void batches()
    {
        HKEY k = create(QStringLiteral("Software\\T"));
        {
            Transaction t;
            QVERIFY(t.isActive());
            setSz(k, QStringLiteral("dropped"), QStringLiteral("x"));
        } // no commit: rolled back
        {
            Transaction outer;
            setSz(k, QStringLiteral("kept"), QStringLiteral("x"));
            {
                Transaction inner;
                setSz(k, QStringLiteral("inner dropped"), QStringLiteral("x"));
            }
            QCOMPARE(outer.commit(), ERROR_SUCCESS);
        }
        QCOMPARE(values(k), QStringList{QStringLiteral("kept=x")});
        RegCloseKey(k);
    }

    // 40000 values in one committed batch, more than 32767; value 32768 is the first beyond that
    // count, and enumeration must return all of them.
    void moreRecordsThanA16BitCount()
    {
        const QString records = QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\LastDir\\");
        const int n = 40000;
        {
            Transaction batch;
            for (int i = 1; i <= n; ++i)
                QVERIFY(RegWrite(records + QString::number(i), QStringLiteral("r%1").arg(i), 1));
            QCOMPARE(batch.commit(), ERROR_SUCCESS);
        }
        // Closing makes the reads below open the store again from its file.
        reg::CloseStore();
        QVERIFY(RegExists(records + QString::number(n)));
        QVERIFY(!RegExists(records + QString::number(n + 1)));
        QCOMPARE(RegRead(records + "32768").toString(), QStringLiteral("r32768"));
        clsRegistry r;
        // Key takes the path without its trailing backslash.
        r.Key(records.chopped(1));
        QCOMPARE(r.regEnum().size(), n);
    }

    // Two child processes and this process each write 300 values under Software\Race at once; none
    // may fail, and all 900 values must survive with their own data.
    void twoProcessesWriteAtOnce()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QProcess a, b;
        // The same executable; main sends --writer to runWriter.
        a.start(self, {QStringLiteral("--writer"), QStringLiteral("a"), QStringLiteral("300")});
        b.start(self, {QStringLiteral("--writer"), QStringLiteral("b"), QStringLiteral("300")});
        QCOMPARE(runWriter(QStringLiteral("c"), 300), 0);
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        reg::CloseStore();
        HKEY k{};
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, &k),
                 ERROR_SUCCESS);
        const QStringList all = values(k);
        QCOMPARE(all.size(), 900);
        for (const char *p : {"a", "b", "c"})
            QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^%1\\d+=%1$").arg(p))).size(),
                     300);
        RegCloseKey(k);
    }

    void killDuringBatch_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("killed in the middle") << false << "old";
        QTest::newRow("killed after commit") << true << "new";
    }
    // Seeds 2000 values with "old" in one committed batch, then a child rewrites them in one batch
    // and is killed in the middle or after its commit; afterwards every value must show wholly the
    // old or wholly the new data.
    void killDuringBatch()
    {
        QFETCH(bool, commit);
        QFETCH(QString, expected);
        const int n = 2000;
        {
            HKEY k = create(QString::fromLatin1(kRecords));
            Transaction t;
            for (int i = 1; i <= n; ++i)
                setSz(k, QString::number(i), QStringLiteral("old"));
            QCOMPARE(t.commit(), ERROR_SUCCESS);
            RegCloseKey(k);
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--batch"), QString::number(n), commit ? "commit" : "stop"});
        // Waits for the child's line so the kill comes at the chosen point.
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine().trimmed(), commit ? QByteArray("committed") : QByteArray("mid"));
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        reg::CloseStore();
        HKEY k{};
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, kRecords, 0, KEY_READ, &k), ERROR_SUCCESS);
        const QStringList all = values(k);
        // The count stays n in both cases: no value deleted by the killed batch is missing.
        QCOMPARE(all.size(), n);
        for (const QString &v : all)
            QVERIFY2(v.endsWith("=" + expected), qPrintable(v));
        RegCloseKey(k);
    }

    void damagedStore_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "text";
        QTest::newRow("pages overwritten") << "pages";
    }
    // A damaged store file is moved aside unchanged and a new store is started; one box mentions
    // default settings, the old records are gone, and writing works again.
    void damagedStore()
    {
        QFETCH(QString, damage);
        testsupport::MsgBoxRecorder boxes;
        const QString file = store_->storeFile();
        // Writes 500 values of 100 characters so the file reaches past the range then overwritten,
        // from offset 4096 over 16384 bytes.
        if (damage == "pages") {
            HKEY k = create(QString::fromLatin1(kRecords));
            for (int i = 1; i <= 500; ++i)
                setSz(k, QString::number(i), QString(100, 'x'));
            RegCloseKey(k);
            reg::CloseStore(); // checkpoints the log into the file
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096);
            f.write(QByteArray(16384, '\x5a'));
        } else {
            // Replaces the store with a text file, after making the folder the store lives in.
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("these are not the settings you are looking for\n").repeated(200));
        }
        // The damaged bytes each set-aside copy must match.
        const QByteArray before = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        QStringList asides;
        // Round 1 writes the damaged bytes back, so a second copy is set aside next to the first.
        for (int round = 0; round < 2; ++round) { // twice: the first one set aside stays
            if (round == 1) {
                reg::CloseStore();
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(before);
            }
            boxes.clear();
            QVERIFY(setRaw(QStringLiteral("Software\\After"), QStringLiteral("v"), 1, "x"));
            QVERIFY(rawValue(QStringLiteral("Software\\After"), QStringLiteral("v")).found);
            QCOMPARE(boxes.calls.size(), 1);
            QVERIFY(boxes.texts().first().contains(QStringLiteral("default settings")));
            QVERIFY(!rawValue(QString::fromLatin1(kRecords), QStringLiteral("1")).found);
            asides = QDir(QFileInfo(file).absolutePath())
                         .entryList({QStringLiteral("registry.sqlite.damaged-*")}, QDir::Files);
            // Keeps only names ending in six digits with an optional further number, so two copies
            // get different names.
            asides = asides.filter(QRegularExpression(QStringLiteral("-\\d{6}(-\\d+)?$")));
            QCOMPARE(asides.size(), round + 1);
        }
        for (const QString &a : asides) {
            QFile f(QFileInfo(file).absolutePath() + "/" + a);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        QVERIFY(setRaw(QStringLiteral("Software\\After"), QStringLiteral("w"), 1, "y"));
        // The write to the new store raises no further box.
        QCOMPARE(boxes.calls.size(), 1); // once, not per call
    }
};

// Child modes are handled before QCoreApplication exists; argc >= 4 makes sure the mode and both
// of its arguments are present.
int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLatin1(argv[2]), atoi(argv[3]));
    if (argc >= 4 && qstrcmp(argv[1], "--batch") == 0)
        return runBatch(atoi(argv[2]), qstrcmp(argv[3], "commit") == 0);
    QCoreApplication app(argc, argv);
    TestRegistryApi t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_registryapi.moc"
