/*
 * Tests the lystrand-reg command-line tool by running it as a separate process and checking its
 * exit code, its output and what it leaves in the store. Each test gets an empty store from
 * FreshStore. The test seeds the store with setRaw, runs the tool, then calls reg::CloseStore
 * before reading the store back with dumpTree, keyExists or rawValue. Round trips compare a full
 * dump of the tree before export with the dump after import into a second empty store. Failure
 * cases check that exit code 2 and a "nothing was changed" message leave the store untouched.
 */
#include "RegistryTestUtil.h"

#include "platform/FileNames.h"

#include <QtTest>

using namespace regtest;
using namespace reg;

namespace {

// Result of one tool run; code stays -1 when the process did not finish in time or did not exit
// normally.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Starts the binary from the directory in LYSTRAND_TEST_BINARY_DIR and waits up to 60 seconds; on
// a timeout the Run is returned with both outputs empty.
Run tool(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("LYSTRAND_TEST_BINARY_DIR") + "/lystrand-reg", args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    // A crash gives -1 instead of whatever exitCode reports, so no crash can pass for a real exit
    // code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every key (by name) and value (name, type, bytes) below a key, in enumeration order.
void dump(HKEY k, const QString &path, QStringList *out)
{
    // Shared by the value and subkey loops; n is reset to its full size before each call because
    // the enumeration writes the name length back into it.
    char name[70000];
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name, type = 0, size = 0;
        // Data pointer is null here, so this call only fetches name, type and data size; the data
        // itself is read by name on the next lines.
        if (RegEnumValueA(k, i, name, &n, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        QByteArray data(size, '\0');
        // Reads into a buffer of exactly the reported size, so empty values give an empty hex
        // field.
        RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size);
        *out << QStringLiteral("%1 : %2 = %3 : %4")
                    .arg(path, platform::DecodeFileName(QByteArrayView(name, n)))
                    .arg(type)
                    .arg(QString::fromLatin1(data.toHex()));
    }
    // Subkeys come after all values of a key, and each subkey line is directly followed by its own
    // contents, so the list order matches the depth-first walk.
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const QString sub = platform::DecodeFileName(QByteArrayView(name, n));
        *out << path + "\\" + sub;
        HKEY c{};
        // Opens the child by the UTF-8 form of its decoded name; the recursion then goes one key
        // deeper.
        RegOpenKeyExA(k, sub.toUtf8().constData(), 0, KEY_READ, &c);
        dump(c, path + "\\" + sub, out);
        RegCloseKey(c);
    }
}

// Returns an empty list when the key cannot be opened; tests use that to show a store holds
// nothing yet.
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

// A file's text as UTF-16LE with its byte order mark.
QByteArray utf16(const QString &text)
{
    // For "ab" the result is ff fe 61 00 62 00: two bytes of byte order mark, then two bytes per
    // UTF-16 code unit.
    QByteArray out("\xff\xfe", 2);
    out.resize(2 + text.size() * 2);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + 2);
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper; the calling test goes on and fails later
    // when the tool cannot read the file.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestLystrandReg : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, so every test function and every data row starts
    // with an empty store.
    std::unique_ptr<FreshStore> store_;
    // One temporary folder for the whole test object; file names are reused across rows and are
    // simply overwritten.
    QTemporaryDir files_;

private Q_SLOTS:
    void init() { store_ = std::make_unique<FreshStore>(); }
    void cleanup() { store_.reset(); }

    void exportImportRoundTrip()
    {
        const QString app = QStringLiteral("Software\\Korvenix\\Lystrand");
        // Covers REG_SZ with and without a closing NUL, a DWORD of the wrong length, an empty
        // binary, a value type with no name, non-ASCII key names and a default value whose empty
        // name is written as @.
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
        // 300 bytes with values 0 to 255 and then 0 to 43; this makes a hex line long enough that
        // the export has to wrap it.
        for (int i = 0; i < 300; ++i)
            longBinary.append(char(i));
        QVERIFY(setRaw(app, "Long \"binary\"", REG_BINARY, longBinary));
        QVERIFY(setRaw(app, "Type 11", 11, QByteArray("\1\2\3\4\5\6\7\x08", 8)));
        QVERIFY(setRaw(app + "\\LastDir", "1", REG_SZ, QByteArray("|0|/|/|Fixed|1\0", 15)));
        QVERIFY(setRaw(app + "\\LastDir", "2", REG_SZ, QByteArray("/|4|/a%7Cb/|a%7Cb|CF|0\0", 23)));
        QVERIFY(setRaw(app + "\\Ärger\\Жук", "v", REG_SZ, QByteArray("\0", 1)));
        const QStringList before = dumpTree(QStringLiteral("Software\\Korvenix"));
        // The tree holds 19 entries (key lines plus values), so a dump that missed the data would
        // fail here.
        QVERIFY(before.size() > 15);

        const QString file = files_.filePath(QStringLiteral("settings.reg"));
        const Run ex = tool({"export", "HKCU\\Software\\Korvenix", file});
        QCOMPARE(ex.code, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(raw.startsWith("\xff\xfe"));
        // Drops the two-byte byte order mark; integer division ignores a trailing odd byte.
        QString text(raw.size() / 2 - 1, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(raw.constData() + 2, text.size(), text.data());
        QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Korvenix]\r\n"));
        QVERIFY(text.contains("\r\n\"LtRW\"=\"50\"\r\n"));
        QVERIFY(text.contains("\r\n\"Dword\"=dword:0000000c\r\n"));
        // REG_EXPAND_SZ is exported as hex(2) in UTF-16LE, so "$H" becomes 24,00,48,00.
        QVERIFY(text.contains("\r\n\"Expand\"=hex(2):24,00,48,00,"));
        QVERIFY(text.contains("\r\n\"Empty\"=hex:\r\n"));
        // Quote and backslash are escaped in the text, and ä stays a character because the file is
        // UTF-16.
        QVERIFY(text.contains("\r\n@=\"default \\\"q\\\" \\\\ ä\"\r\n"));
        // Every line, the long binary included, must stay under 80 characters, so long hex data
        // has to be wrapped.
        for (const QString &line : text.split("\r\n"))
            QVERIFY2(line.size() < 80, qPrintable(line));

        // Into an empty store elsewhere, then compare everything.
        store_.reset(); // first, so that its environment is restored before the next is set
        store_ = std::make_unique<FreshStore>();
        QVERIFY(dumpTree(QStringLiteral("Software\\Korvenix")).isEmpty());
        const Run im = tool({"import", file});
        QCOMPARE(im.err, QString());
        QCOMPARE(im.code, 0);
        // An exact match of names, types, bytes and order, so values of odd length or with no
        // closing NUL must survive both directions unchanged.
        QCOMPARE(dumpTree(QStringLiteral("Software\\Korvenix")), before);
    }

    void importUtf8WithDeletions()
    {
        QVERIFY(setRaw("Software\\Del\\Deep\\Deeper", "v", REG_SZ, QByteArray("x\0", 2)));
        QVERIFY(setRaw("Software\\Keep", "gone", REG_SZ, QByteArray("x\0", 2)));
        QVERIFY(setRaw("Software\\Keep", "stays", REG_SZ, QByteArray("x\0", 2)));
        const QString file = files_.filePath(QStringLiteral("edit.reg"));
        // A UTF-8 file with a byte order mark, bare LF line ends, a comment line, deletion of a
        // whole tree, deletion of keys and values that do not exist, the short HKCU root, and a
        // hex line continued with a backslash.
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
        // The deletion removed Del together with Deep and Deeper below it.
        QVERIFY(!keyExists(QStringLiteral("Software\\Del")));
        QVERIFY(!rawValue("Software\\Keep", "gone").found);
        QVERIFY(rawValue("Software\\Keep", "stays").found);
        // REG_SZ is stored as UTF-8 with a closing NUL: G, r, c3 bc, c3 9f, e, 00 makes 8 bytes.
        QCOMPARE(rawValue("Software\\Keep", "").data, QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                                 "e\0",
                                                                 8));
        QCOMPARE(rawValue("Software\\Keep", "bin").data, QByteArray("\1\2\3"));
        QCOMPARE(rawValue("Software\\Keep", "n").data, QByteArray("\x10\0\0\0", 4));
        // The read command prints a DWORD as a decimal number: 10 hex is 16.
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
        // One byte of hex(1) data cannot be UTF-16 text, which needs two bytes per unit.
        QTest::newRow("odd utf-16") << head + "\"b\"=hex(1):41\n"
                                    << "odd number";
        QTest::newRow("utf-16 ending in half a pair")
            << head + "\"b\"=hex(1):41,00,3d,d8\n"
            << "line 5: not valid UTF-16 text (a lone surrogate)";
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

    // Only regular files of a sane size are read: /dev/zero would never end.
    void importRefusesOddFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("device") << "/dev/zero"
                                << "cannot read /dev/zero: not a regular file; nothing was changed";
        QTest::newRow("folder") << "{dir}"
                                << "cannot read {dir}: not a regular file; nothing was changed";
        // 65 * 1024 * 1024 is 68157440 bytes, one mebibyte over the 64 MB limit named in the
        // message.
        QTest::newRow("65 MB") << "{dir}/big.reg"
                               << "cannot read {dir}/big.reg: larger than 64 MB (68157440 "
                                  "bytes); nothing was changed";
    }
    void importRefusesOddFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFile big(files_.filePath(QStringLiteral("big.reg")));
        // Written again for every row; it starts with a valid header, so the 65 MB row can be
        // refused by its size alone.
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("Windows Registry Editor Version 5.00\n");
        QVERIFY(big.resize(65 * 1024 * 1024)); // sparse: nothing is really written
        big.close();
        // {dir} stands for the temporary folder in both the argument and the expected message; the
        // message must match exactly, including the program prefix and the final newline.
        file.replace(QStringLiteral("{dir}"), files_.path());
        const Run r = tool({"import", file});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err, "lystrand-reg: " + message.replace(QStringLiteral("{dir}"), files_.path()) +
                            u'\n');
    }

    // REGEDIT4 is ANSI text (also its hex(2) and hex(7) data); names keep every character.
    void importRegedit4AsWindows1252()
    {
        const QString file = files_.filePath(QStringLiteral("ansi.reg"));
        // In Windows-1252, 0xe9 is é, 0x80 is €, 0xe4 is ä and 0x93 and 0x94 are curly quotes;
        // each must come out as UTF-8 in the store.
        writeFile(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Caf\xe9]\r\n"
                        "\"\x80 \xe4\"=\"\x93quoted\x94\"\r\n"
                        "\"x\"=hex(2):24,48,4f,4d,45,ff,00\r\n");
        const Run r = tool({"import", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        reg::CloseStore();
        const QString key = QStringLiteral("Software\\Caf\u00e9");
        QCOMPARE(rawValue(key, QStringLiteral("\u20ac \u00e4")).data,
                 QByteArray("\xe2\x80\x9cquoted\xe2\x80\x9d", 12) + '\0');
        // The hex(2) bytes are also read as ANSI: 0xff becomes ÿ, stored as c3 bf, so the data is
        // $HOME, c3 bf, 00, which is 8 bytes.
        QCOMPARE(rawValue(key, QStringLiteral("x")).data, QByteArray("$HOME\xc3\xbf\0", 8));
    }

    // Names stay exactly what they were: a leading U+FEFF included, through
    // export and import.
    void namesKeptExactThroughExport()
    {
        const QString app = QStringLiteral("Software\\Exact");
        // The key name, the value name and the data all start with U+FEFF; the data holds it as
        // the UTF-8 bytes ef bb bf. None of them may be taken for a byte order mark and dropped.
        QVERIFY(setRaw(app + QStringLiteral("\\\ufeffsub"), "\ufeffname", REG_SZ,
                       QByteArray("\xef\xbb\xbf"
                                  "data\0",
                                  8)));
        QVERIFY(setRaw(app, "name", REG_SZ, QByteArray("plain\0", 6)));
        const QStringList before = dumpTree(app);
        // The value "name", the subkey line and the value below the subkey.
        QCOMPARE(before.size(), 3);
        const QString file = files_.filePath(QStringLiteral("exact.reg"));
        const Run ex = tool({"export", "HKCU\\" + app, file});
        QCOMPARE(ex.err, QString());
        QCOMPARE(ex.code, 0);
        store_.reset();
        store_ = std::make_unique<FreshStore>();
        const Run im = tool({"import", file});
        QCOMPARE(im.err, QString());
        QCOMPARE(im.code, 0);
        QCOMPARE(dumpTree(app), before);
    }

    // A name the store cannot hold as it stands is refused by its line, and
    // nothing of the file is imported.
    void badNamesRefusedByLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QByteArray head = "Windows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software\\New]\n\"a\"=\"1\"\n";
        QTest::newRow("UTF-8 name not UTF-8") << head + "\"caf\xe9\"=\"2\"\n"
                                              << 2 << "line 5: not valid UTF-8 text";
        QTest::newRow("UTF-8 key not UTF-8") << head + "[HKEY_CURRENT_USER\\Software\\d\xff]\n"
                                             << 2 << "line 5: not valid UTF-8";
        QTest::newRow("REGEDIT4 byte without a character")
            << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\New]\n\"\x81\"=\"1\"\n") << 2
            << "line 4: byte 0x81 is no Windows-1252 character";
        QTest::newRow("REGEDIT4 in UTF-16")
            << utf16("\r\nREGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n") << 2
            << "line 2: a REGEDIT4 file is ANSI";
        QTest::newRow("UTF-16 lone surrogate")
            << utf16(QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                                    "[HKEY_CURRENT_USER\\Software\\New]\r\n\"a") +
                     QChar(0xd800) + QStringLiteral("\"=\"1\"\r\n"))
            << 2 << "line 3: not valid UTF-16 text";
        QTest::newRow("value name with NUL")
            << utf16(QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                                    "[HKEY_CURRENT_USER\\Software\\New]\r\n\"a") +
                     QChar(0) + QStringLiteral("b\"=\"1\"\r\n"))
            << 2 << "line 3: a value name holds a NUL character";
        // The doubled backslash makes an empty key name between Software and Twice.
        QTest::newRow("empty key name") << head + "[HKEY_CURRENT_USER\\Software\\\\Twice]\n"
                                        << 2 << "line 5: an empty key name";
        QTest::newRow("key name of 256")
            << head + "[HKEY_CURRENT_USER\\Software\\" + QByteArray(256, 'k') + "]\n"
            << 2 << "line 5: a key name longer than 255 characters";
    }
    void badNamesRefusedByLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString file = files_.filePath(QStringLiteral("names.reg"));
        writeFile(file, content);
        const Run r = tool({"import", file});
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("nothing was changed")));
        reg::CloseStore();
        QVERIFY(!keyExists(QStringLiteral("Software\\New")));
    }

    // What a .reg file cannot hold is not exported halfway or changed.
    void exportRefusesWhatTheFormatCannotHold()
    {
        // The value name holds a line break, which no value line of a .reg file can carry.
        QVERIFY(setRaw("Software\\Lines", "two\nlines", REG_SZ, QByteArray("x\0", 2)));
        const QString file = files_.filePath(QStringLiteral("lines.reg"));
        const Run r = tool({"export", "HKCU\\Software\\Lines", file});
        // Exit code 1, and no file is created; nothing is left half written.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("lystrand-reg: the value name \"two\nlines\" in "
                                       "HKEY_CURRENT_USER\\Software\\Lines holds a line break, "
                                       "which a .reg file cannot hold; nothing was written\n"));
        QVERIFY(!QFile::exists(file));
    }

    void commands()
    {
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\s", "REG_SZ", "Grüße"}).code, 0);
        // The type can also be given by number (3 is listed back as REG_BINARY), and the hex bytes
        // may be separated by commas or spaces.
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\b", "3", "41,42 ff"}).code, 0);
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\m", "REG_MULTI_SZ", "x", "y"}).code, 0);
        QCOMPARE(tool({"write", "HKCU\\Software\\T\\d", "REG_DWORD", "0xffffffff"}).code, 0);
        // Root, key and value names are matched without regard to case.
        QCOMPARE(tool({"read", "hkcu\\software\\t\\S"}).out, QStringLiteral("Grüße\n"));
        // Values are listed in the order they were written. A MULTI_SZ is shown with \0 between
        // its strings, and the DWORD 0xffffffff prints as signed -1.
        QCOMPARE(tool({"list", "HKCU\\Software\\T"}).out,
                 QStringLiteral("s\tREG_SZ\tGrüße\nb\tREG_BINARY\t41 42 ff\n"
                                "m\tREG_MULTI_SZ\tx\\0y\nd\tREG_DWORD\t-1\n"));
        // Subkeys are listed with a trailing backslash, which sets them apart from values.
        QCOMPARE(tool({"list", "HKCU\\Software"}).out, QStringLiteral("T\\\n"));

        // A path ending in a backslash names a key, and deleting a key without -r is refused with
        // a hint to use it.
        const Run refused = tool({"delete", "HKCU\\Software\\"});
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.err.contains(QStringLiteral("delete -r")));
        QCOMPARE(tool({"delete", "HKCU\\Software\\T\\s"}).code, 0);
        QCOMPARE(tool({"read", "HKCU\\Software\\T\\s"}).code, 1);
        QCOMPARE(tool({"delete", "-r", "HKCU\\Software\\"}).code, 0);
        QCOMPARE(tool({"list", "HKCU\\Software"}).code, 1);

        // Usage and argument errors exit with 2, while a missing value, key or export source exits
        // with 1.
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
        // None of the refused writes to HKCU\A created the key.
        QVERIFY(!keyExists(QStringLiteral("A")));
    }
};

QTEST_GUILESS_MAIN(TestLystrandReg)
#include "tst_lystrandreg.moc"
