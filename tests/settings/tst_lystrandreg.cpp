#include "RegistryTestUtil.h"

#include <QtTest>

using namespace regtest;
using namespace reg;

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run tool(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("LYSTRAND_TEST_BINARY_DIR") + "/lystrand-reg", args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every key (by name) and value (name, type, bytes) below a key, in enumeration order.
void dump(HKEY k, const QString &path, QStringList *out)
{
    char name[70000];
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name, type = 0, size = 0;
        if (RegEnumValueA(k, i, name, &n, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        QByteArray data(size, '\0');
        RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size);
        *out << QStringLiteral("%1 : %2 = %3 : %4")
                    .arg(path, QString::fromUtf8(name, n))
                    .arg(type)
                    .arg(QString::fromLatin1(data.toHex()));
    }
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const QString sub = QString::fromUtf8(name, n);
        *out << path + "\\" + sub;
        HKEY c{};
        RegOpenKeyExA(k, sub.toUtf8().constData(), 0, KEY_READ, &c);
        dump(c, path + "\\" + sub, out);
        RegCloseKey(c);
    }
}

QStringList dumpTree(const QString &keyPath)
{
    reg::CloseStore(); // see what the tool wrote
    QStringList out;
    HKEY k{};
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.toUtf8().constData(), 0, KEY_READ, &k) != 0)
        return out;
    dump(k, keyPath, &out);
    RegCloseKey(k);
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestLystrandReg : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> store_;
    QTemporaryDir files_;

private Q_SLOTS:
    void init() { store_ = std::make_unique<FreshStore>(); }
    void cleanup() { store_.reset(); }

    void exportImportRoundTrip()
    {
        const QString app = QStringLiteral("Software\\Korvenix\\Lystrand");
        QVERIFY(setRaw(app, "LtRW", REG_SZ, QByteArray("50\0", 3)));
        QVERIFY(setRaw(app, "LastDir", REG_SZ, QByteArray("/home/ann/\0", 11)));
        QVERIFY(setRaw(app, "", REG_SZ, QByteArray("default \"q\" \\ \xc3\xa4\0", 17)));
        QVERIFY(setRaw(app, "Two lines", REG_SZ, QByteArray("a\r\nb\0", 6)));
        QVERIFY(setRaw(app, "No NUL", REG_SZ, QByteArray("abc")));
        QVERIFY(setRaw(app, "Expand", REG_EXPAND_SZ, QByteArray("$HOME/x\0", 8)));
        QVERIFY(setRaw(app, "Dword", REG_DWORD, QByteArray("\x0c\0\0\0", 4)));
        QVERIFY(setRaw(app, "Odd dword", REG_DWORD, QByteArray("\x01\x02", 2)));
        QVERIFY(setRaw(app, "Multi", REG_MULTI_SZ, QByteArray("x\0y z\0\0", 7)));
        QVERIFY(setRaw(app, "Empty", REG_BINARY, QByteArray()));
        QByteArray longBinary;
        for (int i = 0; i < 300; ++i)
            longBinary.append(char(i));
        QVERIFY(setRaw(app, "Long \"binary\"", REG_BINARY, longBinary));
        QVERIFY(setRaw(app, "Type 11", 11, QByteArray("\1\2\3\4\5\6\7\x08", 8)));
        QVERIFY(setRaw(app + "\\LastDir", "1", REG_SZ, QByteArray("|0|/|/|Fixed|1\0", 15)));
        QVERIFY(setRaw(app + "\\LastDir", "2", REG_SZ, QByteArray("/|4|/a%7Cb/|a%7Cb|CF|0\0", 23)));
        QVERIFY(setRaw(app + "\\Ärger\\Жук", "v", REG_SZ, QByteArray("\0", 1)));
        const QStringList before = dumpTree(QStringLiteral("Software\\Korvenix"));
        QVERIFY(before.size() > 15);

        const QString file = files_.filePath(QStringLiteral("settings.reg"));
        const Run ex = tool({"export", "HKCU\\Software\\Korvenix", file});
        QCOMPARE(ex.code, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(raw.startsWith("\xff\xfe"));
        QString text(raw.size() / 2 - 1, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(raw.constData() + 2, text.size(), text.data());
        QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Korvenix]\r\n"));
        QVERIFY(text.contains("\r\n\"LtRW\"=\"50\"\r\n"));
        QVERIFY(text.contains("\r\n\"Dword\"=dword:0000000c\r\n"));
        QVERIFY(text.contains("\r\n\"Expand\"=hex(2):24,00,48,00,"));
        QVERIFY(text.contains("\r\n\"Empty\"=hex:\r\n"));
        QVERIFY(text.contains("\r\n@=\"default \\\"q\\\" \\\\ ä\"\r\n"));
        for (const QString &line : text.split("\r\n"))
            QVERIFY2(line.size() < 80, qPrintable(line));

        // Into an empty store elsewhere, then compare everything.
        store_.reset(); // first, so that its environment is restored before the next is set
        store_ = std::make_unique<FreshStore>();
        QVERIFY(dumpTree(QStringLiteral("Software\\Korvenix")).isEmpty());
        const Run im = tool({"import", file});
        QCOMPARE(im.err, QString());
        QCOMPARE(im.code, 0);
        QCOMPARE(dumpTree(QStringLiteral("Software\\Korvenix")), before);
    }

    void importUtf8WithDeletions()
    {
        QVERIFY(setRaw("Software\\Del\\Deep\\Deeper", "v", REG_SZ, QByteArray("x\0", 2)));
        QVERIFY(setRaw("Software\\Keep", "gone", REG_SZ, QByteArray("x\0", 2)));
        QVERIFY(setRaw("Software\\Keep", "stays", REG_SZ, QByteArray("x\0", 2)));
        const QString file = files_.filePath(QStringLiteral("edit.reg"));
        writeFile(file, "\xef\xbb\xbfWindows Registry Editor Version 5.00\n\n"
                        "; by hand\n"
                        "[-HKEY_CURRENT_USER\\Software\\Del]\n\n"
                        "[-HKCU\\Software\\Never\\There]\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Keep]\n"
                        "\"gone\"=-\n"
                        "\"missing\"=-\n"
                        "@=\"Grüße\"\n"
                        "\"bin\"=hex:01,02,\\\n"
                        "  03\n"
                        "\"n\"=dword:00000010\n");
        const Run r = tool({"import", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        reg::CloseStore();
        QVERIFY(!keyExists(QStringLiteral("Software\\Del")));
        QVERIFY(!rawValue("Software\\Keep", "gone").found);
        QVERIFY(rawValue("Software\\Keep", "stays").found);
        QCOMPARE(rawValue("Software\\Keep", "").data, QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                                 "e\0",
                                                                 8));
        QCOMPARE(rawValue("Software\\Keep", "bin").data, QByteArray("\1\2\3"));
        QCOMPARE(rawValue("Software\\Keep", "n").data, QByteArray("\x10\0\0\0", 4));
        QCOMPARE(tool({"read", "HKCU\\Software\\Keep\\n"}).out, QStringLiteral("16\n"));
    }

    void badImportChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray head = "Windows Registry Editor Version "
                                "5.00\n\n[HKEY_CURRENT_USER\\Software\\New]\n\"a\"=\"1\"\n";
        QTest::newRow("bad dword") << head + "\"b\"=dword:xyz\n"
                                   << "line 5";
        QTest::newRow("bad hex") << head + "\"b\"=hex:1,zz\n"
                                 << "line 5";
        QTest::newRow("unknown root") << head + "[HKEY_NOWHERE\\X]\n"
                                      << "unknown root";
        QTest::newRow("no header")
            << QByteArray("[HKEY_CURRENT_USER\\Software\\New]\n") << "not a .reg file";
        QTest::newRow("unterminated string") << head + "\"b\"=\"open\n"
                                             << "line 5";
        QTest::newRow("odd utf-16") << head + "\"b\"=hex(1):41\n"
                                    << "odd number";
        QTest::newRow("value before key")
            << QByteArray("REGEDIT4\n\"a\"=\"1\"\n") << "before the first";
    }
    void badImportChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = files_.filePath(QStringLiteral("bad.reg"));
        writeFile(file, content);
        const Run r = tool({"import", file});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("nothing was changed")));
        reg::CloseStore();
        QVERIFY(!keyExists(QStringLiteral("Software\\New")));
    }

    void commands()
    {
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\s", "REG_SZ", "Grüße"}).code, 0);
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\b", "3", "41,42 ff"}).code, 0);
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\m", "REG_MULTI_SZ", "x", "y"}).code, 0);
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\d", "REG_DWORD", "0xffffffff"}).code, 0);
        QCOMPARE(tool({"read", "hkcu\\software\\t\\S"}).out, QStringLiteral("Grüße\n"));
        QCOMPARE(tool({"list", "HKCU\\Software\\T"}).out,
                 QStringLiteral("s\tREG_SZ\tGrüße\nb\tREG_BINARY\t41 42 ff\n"
                                "m\tREG_MULTI_SZ\tx\\0y\nd\tREG_DWORD\t-1\n"));
        QCOMPARE(tool({"list", "HKCU\\Software"}).out, QStringLiteral("T\\\n"));

        const Run refused = tool({"delete", "HKCU\\Software\\"});
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.err.contains(QStringLiteral("delete -r")));
        QCOMPARE(tool({"delete", "HKCU\\Software\\T\\s"}).code, 0);
        QCOMPARE(tool({"read", "HKCU\\Software\\T\\s"}).code, 1);
        QCOMPARE(tool({"delete", "-r", "HKCU\\Software\\"}).code, 0);
        QCOMPARE(tool({"list", "HKCU\\Software"}).code, 1);

        QCOMPARE(tool({}).code, 2);
        QCOMPARE(tool({"--help"}).code, 0);
        QCOMPARE(tool({"frobnicate"}).code, 2);
        QCOMPARE(tool({"read", "HKXY\\A\\b"}).code, 2);
        QCOMPARE(tool({"read", "nobackslash"}).code, 2);
        QCOMPARE(tool({"write", "HKCU\\A\\b", "REG_DWORD", "12x"}).code, 2);
        QCOMPARE(tool({"write", "HKCU\\A\\b", "REG_QWORD", "1"}).code, 2);
        QCOMPARE(tool({"write", "HKCU\\A\\b", "REG_BINARY", "4g"}).code, 2);
        QCOMPARE(tool({"delete", "HKCU\\"}).code, 2);
        QCOMPARE(tool({"import", files_.filePath("missing.reg")}).code, 2);
        QCOMPARE(tool({"export", "HKCU\\Nowhere", files_.filePath("x.reg")}).code, 1);
        reg::CloseStore();
        QVERIFY(!keyExists(QStringLiteral("A")));
    }
};

QTEST_GUILESS_MAIN(TestLystrandReg)
#include "tst_lystrandreg.moc"
