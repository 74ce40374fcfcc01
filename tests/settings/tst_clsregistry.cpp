/*
 * Tests clsRegistry, which addresses the store through one Key string "ROOT\path\name". A trailing
 * backslash makes the last part a key; without it, the last part is a value name. Each test
 * function gets a FreshStore through init. Data is prepared and checked with setRaw, rawValue and
 * keyExists, bypassing clsRegistry. Failures arrive as RegError objects with a number, a source
 * and a German description, caught with raised; delKey instead returns codes for missing entries
 * and for refusals.
 */
#include "RegistryTestUtil.h"

#include "settings/clsRegistry.h"

#include <QtTest>

using namespace regtest;

namespace {
// The app key path in the form the reg:: calls take, without a root. kAppPath is the same path
// with the root name, in the form clsRegistry's Key takes.
const QString kApp = QStringLiteral("Software\\Korvenix\\Lystrand");
const QString kAppPath = QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand");

// Builds byte arrays from ints, so NUL and high bytes can be written without escape strings.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}
} // namespace

class TestClsRegistry : public QObject
{
    Q_OBJECT

private:
    // Held through a pointer, so init and cleanup can create and close one store per test
    // function.
    std::unique_ptr<FreshStore> store_;

private Q_SLOTS:
    void init() { store_ = std::make_unique<FreshStore>(); }
    void cleanup() { store_.reset(); }

    void splitsKeyPathAndValueName()
    {
        clsRegistry r;
        r.Key(kAppPath + QStringLiteral("\\LtRW"));
        // With setValue's type 1, the value is stored as REG_SZ, with the trailing NUL included in
        // its data.
        QVERIFY(r.setValue(QStringLiteral("50"), 1));
        const Raw v = rawValue(kApp, QStringLiteral("LtRW"));
        QVERIFY(v.found);
        QCOMPARE(v.type, reg::REG_SZ);
        QCOMPARE(v.data, QByteArray("50\0", 3)); // the text and its terminating NUL
        QCOMPARE(r.getValue().toString(), QStringLiteral("50"));
    }

    // Root names match in any case and in short or long form; all four spellings of the
    // current-user root map to one handle.
    void rootNames_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<quintptr>("hkey");
        QTest::newRow("hkcu") << "hkcu" << quintptr(0x80000001);
        QTest::newRow("Hkcu") << "Hkcu" << quintptr(0x80000001);
        QTest::newRow("HKEY_CURRENT_USER") << "HKEY_CURRENT_USER" << quintptr(0x80000001);
        QTest::newRow("hkey_current_user") << "hkey_current_user" << quintptr(0x80000001);
        QTest::newRow("HKLM") << "HKLM" << quintptr(0x80000002);
        QTest::newRow("hku") << "hku" << quintptr(0x80000003);
        QTest::newRow("HKEY_USERS") << "HKEY_USERS" << quintptr(0x80000003);
        QTest::newRow("HKDD") << "HKDD" << quintptr(0x80000006);
        QTest::newRow("HKCC") << "HKCC" << quintptr(0x80000005);
        QTest::newRow("hkey_classes_root") << "hkey_classes_root" << quintptr(0x80000000);
    }
    void rootNames()
    {
        QFETCH(QString, root);
        QFETCH(quintptr, hkey);
        clsRegistry r;
        r.Key(root + QStringLiteral("\\Software\\A\\V"));
        QVERIFY(r.setValue(QStringLiteral("x"), 1));
        // Reads back under the mapped handle, so the value must have gone to that root and not to
        // HKCU.
        QVERIFY(
            rawValue(QStringLiteral("Software\\A"), QStringLiteral("V"), reg::HKEY(hkey)).found);
    }

    // "HKCU\Name" has no key path, so the value is written directly under the root. rawValue with
    // an empty key path reads it there.
    void valueDirectlyUnderRootNeedsNoKey()
    {
        // No key is created or opened, and autoCreate is not consulted.
        clsRegistry r;
        r.autoCreate(false);
        r.Key(QStringLiteral("HKCU\\Name"));
        QVERIFY(r.setValue(QStringLiteral("v"), 1));
        QCOMPARE(rawValue(QString(), QStringLiteral("Name")).data, QByteArray("v\0", 2));
        QCOMPARE(r.getValue().toString(), QStringLiteral("v"));
    }

    // getValue, setValue and delKey each throw UnknownRoot from getRoot, quoting the root as
    // spelled. KeyExists returns false instead of throwing.
    void unknownRootKeepsItsSpelling()
    {
        clsRegistry r;
        r.Key(QStringLiteral("hkXy\\Software\\A"));
        for (auto op : {std::function<void()>([&] { r.getValue(); }),
                        std::function<void()>([&] { r.setValue(QStringLiteral("1"), 1); }),
                        std::function<void()>([&] { r.delKey(); })}) {
            const auto e = raised(op);
            QVERIFY(e);
            QCOMPARE(e->number, regerr::UnknownRoot);
            QCOMPARE(e->source, QStringLiteral("getRoot"));
            QCOMPARE(e->description, QStringLiteral("Unbekannter Hauptschlüssel: \"hkXy\""));
        }
        QVERIFY(!r.KeyExists());
    }

    // An empty Key or a lone backslash is refused, and Key keeps its previous value. KeyExists can
    // only be read: assigning it throws ReadOnlyProperty with an empty description.
    void keyAssignmentRefusals()
    {
        clsRegistry r;
        r.Key(QStringLiteral("HKCU\\A"));
        for (const QString &bad : {QString(), QStringLiteral("\\")}) {
            const auto e = raised([&] { r.Key(bad); });
            QVERIFY(e);
            QCOMPARE(e->number, regerr::InvalidKey);
            QCOMPARE(e->source, QStringLiteral("Let Key"));
            QCOMPARE(e->description, QStringLiteral("Ungültiger Schlüssel"));
            QCOMPARE(r.Key(), QStringLiteral("HKCU\\A"));
        }
        const auto ro = raised([&] { r.KeyExists(true); });
        QVERIFY(ro);
        QCOMPARE(ro->number, regerr::ReadOnlyProperty);
        QCOMPARE(ro->source, QStringLiteral("keyExists"));
        QVERIFY(ro->description.isEmpty());

        // A default Key is refused by the same check, so getValue on an unset object fails with
        // source "Let Key".
        clsRegistry unset; // every operation starts by assigning Key to itself
        const auto e = raised([&] { unset.getValue(); });
        QVERIFY(e);
        QCOMPARE(e->source, QStringLiteral("Let Key"));
        QVERIFY(!unset.KeyExists());
    }

    // A trailing backslash asks for a key, and no backslash asks for a value; matching ignores
    // case. LastDir is a subkey, so it is found only in key form. The REG_MULTI_SZ value counts as
    // missing. A bare "HKCU" is false, while "HKCU\" is true.
    void keyExistsForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing key") << kAppPath + "\\" << true;
        QTest::newRow("existing key, other case") << "HKCU\\SOFTWARE\\korvenix\\LYSTRAND\\" << true;
        QTest::newRow("missing key") << kAppPath + "\\Nope\\" << false;
        QTest::newRow("root as key") << "HKCU\\" << true;
        QTest::newRow("existing value") << kAppPath + "\\LtRW" << true;
        QTest::newRow("key named like a value") << kAppPath + "\\LastDir" << false;
        QTest::newRow("subkey as key") << kAppPath + "\\LastDir\\" << true;
        QTest::newRow("missing value") << kAppPath + "\\SDirs" << false;
        QTest::newRow("value of a type not read") << kAppPath + "\\Multi" << false;
        QTest::newRow("bare root name") << "HKCU" << false;
        QTest::newRow("unknown root") << "HKXX\\A\\" << false;
    }
    void keyExistsForms()
    {
        QFETCH(QString, key);
        QFETCH(bool, exists);
        QVERIFY(setRaw(kApp, QStringLiteral("LtRW"), reg::REG_SZ, QByteArray("50\0", 3)));
        QVERIFY(
            setRaw(kApp, QStringLiteral("Multi"), reg::REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)));
        QVERIFY(setRaw(kApp + "\\LastDir", QStringLiteral("1"), reg::REG_SZ, QByteArray("x\0", 2)));
        clsRegistry r;
        r.Key(key);
        QCOMPARE(r.KeyExists(), exists);
        // Asking about a missing key must not create it.
        QVERIFY(!keyExists(kApp + "\\Nope")); // the test never writes
    }

    // Types are given by number, as the row names label them. Observed rules: SZ without a NUL
    // still keeps its last character. Expand-SZ is returned unexpanded. A DWORD is read as four
    // little-endian signed bytes, so four 0xff bytes give -1. Binary maps each byte to one
    // character, NUL included, with spaces trimmed at both ends. Zero bytes read as empty text for
    // any type.
    void getValueTypes_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("error"); // 0: reads as text
        QTest::newRow("sz") << 1u << QByteArray("abc\0", 4) << "abc" << 0;
        QTest::newRow("sz empty") << 1u << QByteArray("\0", 1) << "" << 0;
        QTest::newRow("sz utf-8") << 1u
                                  << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                "e\0",
                                                8)
                                  << "Grüße" << 0;
        QTest::newRow("sz without NUL keeps last char") << 1u << QByteArray("abc") << "abc" << 0;
        QTest::newRow("expand sz left as is") << 2u << QByteArray("$HOME/x\0", 8) << "$HOME/x" << 0;
        QTest::newRow("dword -1") << 4u << bytes({0xff, 0xff, 0xff, 0xff}) << "-1" << 0;
        QTest::newRow("dword 60") << 4u << bytes({60, 0, 0, 0}) << "60" << 0;
        QTest::newRow("binary trimmed") << 3u << bytes({0x20, 0x41, 0x20}) << "A" << 0;
        QTest::newRow("binary high bytes") << 3u << bytes({0xe9, 0x00, 0x41})
                                           << QString::fromUtf8("\xc3\xa9") + QChar(0) + "A" << 0;
        QTest::newRow("no bytes, any type") << 7u << QByteArray() << "" << 0;
        // Multi-SZ with data, and a DWORD of eight bytes, both fail with CannotRead.
        QTest::newRow("multi sz") << 7u << QByteArray("a\0\0", 3) << "" << regerr::CannotRead;
        QTest::newRow("dword of 8 bytes") << 4u << QByteArray(8, '\1') << "" << regerr::CannotRead;
    }
    void getValueTypes()
    {
        QFETCH(uint, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        QFETCH(qint32, error);
        QVERIFY(setRaw(kApp, QStringLiteral("V"), type, data));
        clsRegistry r;
        r.Key(kAppPath + "\\V");
        // If getValue throws, the comparison is skipped and the error captured. If it returns, a
        // mismatch makes QCOMPARE leave the lambda and fail the test.
        const auto e = raised([&] { QCOMPARE(r.getValue().toString(), text); });
        // 0 in the error column means no throw is expected.
        QCOMPARE(e ? e->number : 0, error);
        if (e) {
            QCOMPARE(e->source, QStringLiteral("getValue"));
            QCOMPARE(e->description, "Kann Schlüssel nicht lesen \"" + kAppPath + "\\V\"");
        }
    }

    // Three failures are told apart. A value missing from an existing key is CannotRead. A missing
    // key is CannotOpen from OpenKey, with the open's error number 2 in the text. A Key with no
    // backslash is InvalidKey.
    void getValueMissing()
    {
        QVERIFY(setRaw(kApp, QStringLiteral("Other"), reg::REG_SZ, QByteArray("x\0", 2)));
        clsRegistry r;
        r.Key(kAppPath + "\\Missing");
        auto e = raised([&] { r.getValue(); });
        QVERIFY(e);
        QCOMPARE(e->number, regerr::CannotRead);

        r.Key(QStringLiteral("HKCU\\Software\\Nowhere\\V"));
        e = raised([&] { r.getValue(); });
        QVERIFY(e);
        QCOMPARE(e->number, regerr::CannotOpen);
        QCOMPARE(e->source, QStringLiteral("OpenKey"));
        QCOMPARE(
            e->description,
            QStringLiteral("Kann Schlüssel nicht öffnen \"HKCU\\Software\\Nowhere\", Error # 2"));

        r.Key(QStringLiteral("NoBackslash"));
        e = raised([&] { r.getValue(); });
        QVERIFY(e);
        QCOMPARE(e->number, regerr::InvalidKey);
        QCOMPARE(e->description, QStringLiteral("Ungültiger Schlüssel: \"NoBackslash\""));
    }

    // Binary text drops its spaces and stores each character as one byte: "AB C" gives ABC and "
    // " gives no bytes. DWORD text is trimmed first: " -1 " is stored as four 0xff bytes. Types 2
    // and 7 return true but write no value.
    void setValueTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<uint>("storedType");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("sz") << 1 << "50" << true << 1u << QByteArray("50\0", 3) << "50";
        QTest::newRow("sz utf-8") << 1 << "Grüße" << true << 1u
                                  << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                "e\0",
                                                8)
                                  << "Grüße";
        QTest::newRow("binary A B") << 3 << "A B" << true << 3u << QByteArray("AB") << "AB";
        QTest::newRow("binary AB C") << 3 << "AB C" << true << 3u << QByteArray("ABC") << "ABC";
        QTest::newRow("binary empty") << 3 << "" << true << 3u << QByteArray() << "";
        QTest::newRow("binary spaces") << 3 << "   " << true << 3u << QByteArray() << "";
        QTest::newRow("binary latin-1")
            << 3 << QString::fromUtf8("\xc3\xa9\xc3\xbf") << true << 3u << bytes({0xe9, 0xff})
            << QString::fromUtf8("\xc3\xa9\xc3\xbf");
        QTest::newRow("dword 12") << 4 << "12" << true << 4u << bytes({12, 0, 0, 0}) << "12";
        QTest::newRow("dword -1") << 4 << " -1 " << true << 4u << bytes({0xff, 0xff, 0xff, 0xff})
                                  << "-1";
        QTest::newRow("expand sz writes nothing") << 2 << "x" << false << 0u << QByteArray() << "";
        QTest::newRow("multi sz writes nothing") << 7 << "x" << false << 0u << QByteArray() << "";
    }
    void setValueTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(uint, storedType);
        QFETCH(QByteArray, data);
        QFETCH(QString, readBack);
        clsRegistry r;
        r.Key(kAppPath + "\\V");
        QVERIFY(r.setValue(text, type));
        // The key is created even for types 2 and 7, which write no value.
        QVERIFY(keyExists(kApp)); // created or opened either way
        const Raw v = rawValue(kApp, QStringLiteral("V"));
        QCOMPARE(v.found, stored);
        if (stored) {
            QCOMPARE(v.type, storedType);
            QCOMPARE(v.data, data);
            QCOMPARE(r.getValue().toString(), readBack);
        }
    }

    // For BadBinary, the quoted text has lost its leading blank and ends in exactly one space, in
    // both rows. DWORD rows fail with Conversion for text, empty text, a fraction, and 2147483648,
    // one above the largest 32-bit signed value.
    void setValueErrors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("binary above 255")
            << 3 << QString::fromUtf8(" A\xc4\x80 B ") << regerr::BadBinary
            << QString::fromUtf8("Ungültige Binärzahl (größer als 255): \"A\xc4\x80 B \"");
        QTest::newRow("binary euro")
            << 3 << QString::fromUtf8("\xe2\x82\xac") << regerr::BadBinary
            << QString::fromUtf8("Ungültige Binärzahl (größer als 255): \"\xe2\x82\xac \"");
        QTest::newRow("dword not a number") << 4 << "abc" << regerr::Conversion << QString();
        QTest::newRow("dword empty") << 4 << "" << regerr::Conversion << QString();
        QTest::newRow("dword fraction") << 4 << "1.5" << regerr::Conversion << QString();
        QTest::newRow("dword overflow") << 4 << "2147483648" << regerr::Conversion << QString();
    }
    void setValueErrors()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(qint32, number);
        QFETCH(QString, description);
        clsRegistry r;
        r.Key(kAppPath + "\\V");
        const auto e = raised([&] { r.setValue(text, type); });
        QVERIFY(e);
        QCOMPARE(e->number, number);
        QCOMPARE(e->source, QStringLiteral("setValue"));
        // Conversion rows are not checked for a description; only BadBinary rows are.
        if (!description.isEmpty())
            QCOMPARE(e->description, description);
        QVERIFY(!rawValue(kApp, QStringLiteral("V")).found); // nothing written
        QVERIFY(keyExists(kApp));                            // the created key stays
        QCOMPARE(r.Key(), kAppPath + "\\V");
    }

    // With autoCreate off, setValue throws NotCreated for a new value in an existing key and for a
    // missing key, and Software\Gone stays absent. An existing value can still be overwritten.
    void autoCreateFalse()
    {
        QVERIFY(setRaw(kApp, QStringLiteral("Old"), reg::REG_SZ, QByteArray("1\0", 2)));
        clsRegistry r;
        r.autoCreate(false);
        for (const QString &key :
             {kAppPath + "\\New", QStringLiteral("HKCU\\Software\\Gone\\New")}) {
            r.Key(key);
            const auto e = raised([&] { r.setValue(QStringLiteral("x"), 1); });
            QVERIFY(e);
            QCOMPARE(e->number, regerr::NotCreated);
            QCOMPARE(e->source, QStringLiteral("setValue"));
            QCOMPARE(e->description, QStringLiteral("Schlüssel wird nicht angelegt"));
        }
        QVERIFY(!keyExists(QStringLiteral("Software\\Gone")));
        r.Key(kAppPath + "\\Old"); // an existing value can be written
        QVERIFY(r.setValue(QStringLiteral("2"), 1));
        QCOMPARE(rawValue(kApp, QStringLiteral("Old")).data, QByteArray("2\0", 2));
    }

    // Four outcomes of delKey are checked. A key with a subkey is refused with ERROR_ACCESS_DENIED
    // and kept. A key without subkeys is removed with its values, matched without regard to case.
    // Missing keys and values return ERROR_FILE_NOT_FOUND without throwing. A value whose key
    // cannot be opened throws CannotOpen.
    void delKeyCases()
    {
        QVERIFY(
            setRaw(QStringLiteral("Software\\A\\B"), QStringLiteral("v"), 1, QByteArray("x\0", 2)));
        QVERIFY(
            setRaw(QStringLiteral("Software\\C"), QStringLiteral("v"), 1, QByteArray("x\0", 2)));
        clsRegistry r;

        r.Key(QStringLiteral("HKCU\\Software\\A\\")); // has a subkey: refused, kept
        QCOMPARE(r.delKey(), reg::ERROR_ACCESS_DENIED);
        QVERIFY(keyExists(QStringLiteral("Software\\A\\B")));
        // After delKey, Key reads back without its trailing backslash but with its own spelling
        // ("c", not "C").
        QCOMPARE(r.Key(), QStringLiteral("HKCU\\Software\\A"));

        r.Key(QStringLiteral("HKCU\\Software\\c\\")); // no subkeys: gone with its values
        QCOMPARE(r.delKey(), 0);
        QVERIFY(!keyExists(QStringLiteral("Software\\C")));
        QCOMPARE(r.Key(), QStringLiteral("HKCU\\Software\\c"));

        r.Key(QStringLiteral("HKCU\\Software\\A\\B\\v")); // a value
        QCOMPARE(r.delKey(), 0);
        QVERIFY(!rawValue(QStringLiteral("Software\\A\\B"), QStringLiteral("v")).found);
        QCOMPARE(r.delKey(), reg::ERROR_FILE_NOT_FOUND); // missing value: code, no error
        r.Key(QStringLiteral("HKCU\\Software\\Missing\\"));
        QCOMPARE(r.delKey(), reg::ERROR_FILE_NOT_FOUND);

        r.Key(QStringLiteral("HKCU\\Software\\Missing\\v")); // its key cannot be opened
        auto e = raised([&] { r.delKey(); });
        QVERIFY(e);
        QCOMPARE(e->number, regerr::CannotOpen);

        // A root alone, an empty path component and a bare root name are all refused by delKey
        // itself, with the description ending in "!".
        for (const QString &bad :
             {QStringLiteral("HKCU\\"), QStringLiteral("HKCU\\A\\\\"), QStringLiteral("HKCU")}) {
            r.Key(bad);
            e = raised([&] { r.delKey(); });
            QVERIFY2(e, qPrintable(bad));
            QCOMPARE(e->number, regerr::InvalidKey);
            QCOMPARE(e->source, QStringLiteral("delKey"));
            QCOMPARE(e->description, QStringLiteral("Ungültiger Schlüssel!"));
        }
    }

    // Key form lists subkeys, which come back as A, b, c although created as b, A, c. Value form
    // lists value names in the order written. A key with values but no subkeys gives an empty
    // list, and a missing key throws CannotOpen.
    void regEnumKeysAndValues()
    {
        for (const char *k : {"b", "A", "c"})
            QVERIFY(setRaw(QStringLiteral("Software\\Enum\\") + k, QStringLiteral("v"), 1,
                           QByteArray("x\0", 2)));
        for (const char *v : {"SFiles", "LtRW", "SDirs"})
            QVERIFY(setRaw(QStringLiteral("Software\\Enum"), v, 1, QByteArray("x\0", 2)));
        clsRegistry r;
        r.Key(QStringLiteral("HKCU\\Software\\Enum\\"));
        QCOMPARE(r.regEnum(), QStringList({"A", "b", "c"}));
        r.Key(QStringLiteral("HKCU\\Software\\Enum"));
        QCOMPARE(r.regEnum(), QStringList({"SFiles", "LtRW", "SDirs"}));
        r.Key(QStringLiteral("HKCU\\Software\\Enum\\A\\"));
        QVERIFY(r.regEnum().isEmpty());
        r.Key(QStringLiteral("HKCU\\Software\\Nowhere\\"));
        const auto e = raised([&] { r.regEnum(); });
        QVERIFY(e);
        QCOMPARE(e->number, regerr::CannotOpen);
    }

    void regEnumLongValueName()
    {
        // Each character takes two UTF-8 bytes, so regEnum must get past its first buffer and
        // still return the whole name.
        const QString longName(3000, QChar(0x00e4)); // 6000 UTF-8 bytes, over the first buffer
        QVERIFY(setRaw(QStringLiteral("Software\\Long"), longName, 1, QByteArray("x\0", 2)));
        clsRegistry r;
        r.Key(QStringLiteral("HKCU\\Software\\Long"));
        QCOMPARE(r.regEnum(), QStringList({longName}));
    }
};

// No GUI is needed, so QTEST_GUILESS_MAIN creates only a core application.
QTEST_GUILESS_MAIN(TestClsRegistry)
#include "tst_clsregistry.moc"
