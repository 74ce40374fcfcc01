// lystrand-reg: inspect and edit Lystrand's settings store by hand (Linux has
// no registry editor). Lists, reads, writes and deletes keys and values, and
// exports and imports them in the ".reg" text format, version 5.

#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "settings/RegistryApi.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace reg;

namespace {

enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// Usage text printed by main; the %1 is filled with StorePath() before it is shown.
const char *const kUsage =
    "Usage: lystrand-reg COMMAND ARGUMENTS\n"
    "Inspect and edit the settings store of Lystrand (%1).\n"
    "\n"
    "  list KEY                   subkeys (ending in \\) and values of KEY\n"
    "  read PATH                  the value PATH names (KEY\\NAME; KEY\\ for the default value)\n"
    "  write PATH TYPE VALUE...   write a value; TYPE is REG_SZ, REG_EXPAND_SZ, REG_BINARY,\n"
    "                             REG_DWORD or REG_MULTI_SZ (or 1, 2, 3, 4, 7). REG_BINARY\n"
    "                             takes hex bytes (\"41 42\" or 41,42), REG_DWORD a decimal\n"
    "                             or 0x hex number, REG_MULTI_SZ one argument per string\n"
    "  delete [-r] PATH           delete a value, or with a trailing \\ a key (-r: with subkeys)\n"
    "  export KEY FILE            write KEY and everything below it as a .reg file\n"
    "  import FILE                apply a .reg file: \"Windows Registry Editor Version 5.00\"\n"
    "                             in UTF-16 or UTF-8, or REGEDIT4 in Windows-1252; at most\n"
    "                             64 MB; nothing is changed unless the whole file applies\n"
    "  --help                     this text\n"
    "\n"
    "KEY starts with a root: HKCU or HKEY_CURRENT_USER, HKLM, HKU, HKCR, HKCC, HKDD.\n"
    "Example: lystrand-reg list 'HKCU\\Software\\Korvenix\\Lystrand'\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments or input.\n";

// Text of the store (always valid UTF-8), exactly: a leading U+FEFF stays.
QString exact(QByteArrayView utf8)
{
    // The decoder's default would drop a leading byte order mark, so a name that starts with one
    // would come back shorter than it is stored and could no longer be looked up by that text.
    QStringDecoder d(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return d.decode(utf8);
}

// Writes UTF-8 to stdout as is; callers add their own newline.
void out(const QString &s)
{
    std::fputs(s.toUtf8().constData(), stdout);
}

// Prints the message with the tool's prefix to stderr and returns the code, so that callers can
// end with "return fail(...)". Without a code the result is Failed (1).
int fail(const QString &s, int code = Failed)
{
    std::fputs(("lystrand-reg: " + s + "\n").toUtf8().constData(), stderr);
    return code;
}

// Maps a status code to a short reason for error messages; a code not listed prints as "error N"
// with N in decimal.
QString describe(LSTATUS rc)
{
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        return QStringLiteral("not found");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("access denied (a key with subkeys, or a store that cannot be "
                              "written)");
    case ERROR_INVALID_PARAMETER:
        return QStringLiteral("invalid parameter (a name too long?)");
    case ERROR_BAD_PATHNAME:
        return QStringLiteral("bad path");
    case ERROR_KEY_DELETED:
        return QStringLiteral("the key was deleted meanwhile");
    case ERROR_NO_UNICODE_TRANSLATION:
        return QStringLiteral("a name that is not valid UTF-8");
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("the store is in use by another program");
    default:
        return QStringLiteral("error %1").arg(rc);
    }
}

// Why a batch of changes could not start: the store's last fault, else as
// for a store that cannot be written.
QString storeLocked()
{
    // LastStoreFault yields an optional with a why text; it is used only after a Transaction could
    // not start.
    const auto fault = LastStoreFault();
    return QStringLiteral("the store cannot be changed now (%1)")
        .arg(fault ? fault->why : describe(ERROR_ACCESS_DENIED));
}

// One accepted root: parseKey matches either spelling, and .reg files and messages use fullName.
struct Root
{
    const char *shortName;
    const char *fullName;
    HKEY key;
};
// parseKey compares the upper-cased first path component against both names of each entry; all
// names differ, so the order of entries does not change the match.
const Root kRoots[] = {
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKU", "HKEY_USERS", HKEY_USERS},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKDD", "HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// A key path: root and the path below it (without trailing "\").
struct KeyPath
{
    HKEY root{};
    QString rootName; // full name, as .reg files write it
    QString sub;
    // For example, root name HKEY_CURRENT_USER with sub "Software\X" gives
    // "HKEY_CURRENT_USER\Software\X"; an empty sub gives the root name alone.
    QString full() const { return sub.isEmpty() ? rootName : rootName + "\\" + sub; }
};

// Strips every trailing backslash, splits at the first one left, and compares only the root
// case-insensitively; the rest keeps its case and is not checked here (badKeyPath checks it for
// imports). Example: "hkcu\Software\X\\" gives root HKEY_CURRENT_USER and sub "Software\X". An
// empty path or an unknown root gives nullopt.
std::optional<KeyPath> parseKey(QString path)
{
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    const qsizetype cut = path.indexOf(QLatin1Char('\\'));
    const QString root = (cut < 0 ? path : path.left(cut)).toUpper();
    for (const Root &r : kRoots)
        if (root == QLatin1String(r.shortName) || root == QLatin1String(r.fullName))
            return KeyPath{r.key, QString::fromLatin1(r.fullName),
                           cut < 0 ? QString() : path.mid(cut + 1)};
    return std::nullopt;
}

// Opens or creates a key; the handle closes itself.
class Key
{
public:
    Key() = default;
    // open_ records whether the last open or create succeeded, so the destructor closes only a
    // handle that the store handed out.
    ~Key()
    {
        if (open_)
            RegCloseKey(h_);
    }
    // Copying is disabled so that two objects can never close the same handle.
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    // Returns the store's status so callers can test it directly: any nonzero value is a failure.
    // A bare root has an empty sub and is passed as an empty string.
    LSTATUS open(const KeyPath &p)
    {
        const LSTATUS rc =
            RegOpenKeyExA(p.root, p.sub.toUtf8().constData(), 0, KEY_ALL_ACCESS, &h_);
        open_ = rc == ERROR_SUCCESS;
        return rc;
    }
    LSTATUS create(const KeyPath &p)
    {
        // An empty class string is passed for the new key.
        char noClass[1] = {};
        // Opens the key, or creates it when it is missing, with full access; the write and import
        // commands rely on this to set values under keys that do not exist yet.
        const LSTATUS rc =
            RegCreateKeyExA(p.root, p.sub.toUtf8().constData(), 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &h_, nullptr);
        open_ = rc == ERROR_SUCCESS;
        return rc;
    }
    HKEY h() const { return h_; }

private:
    HKEY h_{};
    bool open_ = false;
};

// Enumerates by index from 0 and stops at the first result that is not ERROR_SUCCESS, which covers
// both the end of the list and a failure. Names are decoded with exact, so a leading U+FEFF is
// kept.
QStringList subkeyNames(HKEY k)
{
    QStringList names;
    // Room for kMaxKeyNameChars characters at up to four UTF-8 bytes each, plus a terminator.
    QByteArray buf(4 * kMaxKeyNameChars + 1, '\0');
    for (DWORD i = 0;; ++i) {
        // The call overwrites n with the length of the name it returned, so the buffer size has to
        // be set again on each round.
        DWORD n = DWORD(buf.size());
        if (RegEnumKeyExA(k, i, buf.data(), &n, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names << exact(QByteArrayView(buf.constData(), n));
    }
    return names;
}

struct Value
{
    QString name;
    DWORD type = 0;
    QByteArray data;
};

// Works in two steps per index: the enumeration call returns only the name, the type and the data
// size (its data pointer is null), then a query by that name fills a buffer of that size. The data
// is cut to the size the query reports, in case it came back shorter.
std::vector<Value> valuesOf(HKEY k)
{
    std::vector<Value> values;
    // Sized like the buffer in subkeyNames: four bytes per allowed character, plus a terminator.
    QByteArray name(4 * kMaxValueNameChars + 1, '\0');
    for (DWORD i = 0;; ++i) {
        DWORD n = DWORD(name.size());
        DWORD type = 0, size = 0;
        if (RegEnumValueA(k, i, name.data(), &n, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        Value v{exact(QByteArrayView(name.constData(), n)), type, QByteArray(size, '\0')};
        const QByteArray utf8 = v.name.toUtf8();
        RegQueryValueExA(k, utf8.constData(), nullptr, &v.type,
                         reinterpret_cast<BYTE *>(v.data.data()), &size);
        v.data.truncate(size);
        values.push_back(std::move(v));
    }
    return values;
}

// An unlisted type prints as its decimal number, e.g. "type 11".
QString typeName(DWORD t)
{
    switch (t) {
    case REG_SZ:
        return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ:
        return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY:
        return QStringLiteral("REG_BINARY");
    case REG_DWORD:
        return QStringLiteral("REG_DWORD");
    case REG_MULTI_SZ:
        return QStringLiteral("REG_MULTI_SZ");
    default:
        return QStringLiteral("type %1").arg(t);
    }
}

// Lowercase, two digits per byte, joined by sep: {0x41, 0x42} with ' ' gives "41 42".
QString hexBytes(const QByteArray &d, char sep)
{
    return QString::fromLatin1(d.toHex(sep));
}

// How a value is printed for list and read. REG_SZ and REG_EXPAND_SZ lose one trailing NUL.
// REG_MULTI_SZ loses every trailing NUL and shows its inner NULs as newlines, so "a\0b\0\0" prints
// as "a" and "b" on two lines. A 4-byte REG_DWORD prints as a signed decimal, so FF FF FF FF shows
// as -1. Everything else, including a DWORD of another length, prints as spaced hex bytes.
QString shown(const Value &v)
{
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        QByteArray d = v.data;
        if (d.endsWith('\0'))
            d.chop(1);
        return exact(d);
    }
    case REG_MULTI_SZ: {
        QByteArray d = v.data;
        while (d.endsWith('\0'))
            d.chop(1);
        return exact(d).replace(QChar(0), QLatin1Char('\n'));
    }
    case REG_DWORD:
        if (v.data.size() == 4)
            return QString::number(qFromLittleEndian<qint32>(v.data.constData()));
        break;
    default:
        break;
    }
    return hexBytes(v.data, ' ');
}

// --- Value texts from the command line ----------------------------------------

std::optional<DWORD> parseType(const QString &s)
{
    // Case-insensitive, so "reg_sz" is accepted; the digits are the type numbers that the usage
    // text lists.
    const QString t = s.toUpper();
    if (t == "REG_SZ" || t == "1")
        return REG_SZ;
    if (t == "REG_EXPAND_SZ" || t == "2")
        return REG_EXPAND_SZ;
    if (t == "REG_BINARY" || t == "3")
        return REG_BINARY;
    if (t == "REG_DWORD" || t == "4")
        return REG_DWORD;
    if (t == "REG_MULTI_SZ" || t == "7")
        return REG_MULTI_SZ;
    return std::nullopt;
}

// Commas become spaces and empty tokens are skipped, so "41 42", "41,42" and "41, 42" all give the
// two bytes 0x41 0x42. Each token must be one or two hex digits. Empty input gives an empty array
// rather than nullopt, so REG_BINARY can be written with zero bytes.
std::optional<QByteArray> parseHex(QString s)
{
    s.replace(QLatin1Char(','), QLatin1Char(' '));
    QByteArray out;
    for (const QString &tok : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint b = tok.toUInt(&ok, 16);
        if (!ok || tok.size() > 2 || b > 255)
            return std::nullopt;
        out.append(char(b));
    }
    return out;
}

// Accepts decimal from -2147483648 to 4294967295, or "0x" followed by up to 32 bits of hex. A
// negative number is stored in two's complement: "-1" and "0xffffffff" both give FF FF FF FF,
// little-endian.
std::optional<QByteArray> dwordBytes(const QString &s)
{
    bool ok = false;
    qint64 v = 0;
    const QString t = s.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = qint64(t.mid(2).toUInt(&ok, 16));
    else
        v = t.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
        return std::nullopt;
    QByteArray d(4, '\0');
    qToLittleEndian<quint32>(quint32(v), d.data());
    return d;
}

// --- .reg files ----------------------------------------------------------------

// String types travel in .reg files as UTF-16LE; the store holds UTF-8.
bool isStringType(DWORD t)
{
    // The three types whose text is recoded between the UTF-8 held in the store and the UTF-16LE
    // used in .reg files.
    return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ;
}

// Decodes with exact and writes each UTF-16 code unit little-endian, with no byte order mark.
// Stored NUL terminators become zero units: "A\0" gives 41 00 00 00.
QByteArray utf8ToUtf16le(const QByteArray &d)
{
    const QString s = exact(d);
    QByteArray out(s.size() * 2, '\0');
    qToLittleEndian<char16_t>(s.utf16(), s.size(), out.data());
    return out;
}

// Backslashes are doubled before quotes are escaped; in the other order, the backslash added
// before each quote would be doubled as well. Example: a"b\c becomes "a\"b\\c". readQuoted undoes
// this.
QString quotedRegString(const QString &s)
{
    QString e = s;
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    e.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + e + QLatin1Char('"');
}

// A REG_SZ is written as "text" only when that form gives its bytes back.
bool plainString(const QByteArray &d)
{
    // Needs exactly one terminating NUL and, in front of it, valid UTF-8 with no NUL, CR or LF,
    // since the quoted form cannot carry these. "abc\0" qualifies; "abc" without a terminator does
    // not, and is written in hex(1): form instead.
    if (!d.endsWith('\0'))
        return false;
    const QByteArray body = d.left(d.size() - 1);
    if (body.contains('\0') || body.contains('\n') || body.contains('\r'))
        return false;
    return QByteArrayView(body).isValidUtf8();
}

// A name the line format can hold: no line break inside.
bool writableName(const QString &name)
{
    // Only CR and LF are refused: parseRegFile splits lines at LF and strips one CR.
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

// The form is chosen in order: a plain REG_SZ as "text", a 4-byte REG_DWORD as dword: with eight
// lowercase hex digits (255 gives dword:000000ff), and anything else as hex bytes. The default
// value, whose name is empty, is written as @=. A REG_BINARY uses hex:; other types use hex(N):
// with N in lowercase hex, e.g. hex(7): for REG_MULTI_SZ. String types are recoded to UTF-16LE
// first.
QString regLine(const Value &v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@=") : quotedRegString(v.name) + "=";
    if (v.type == REG_SZ && plainString(v.data))
        return line + quotedRegString(exact(v.data.left(v.data.size() - 1)));
    if (v.type == REG_DWORD && v.data.size() == 4)
        return line +
               QStringLiteral("dword:%1")
                   .arg(qFromLittleEndian<quint32>(v.data.constData()), 8, 16, QLatin1Char('0'));
    const QByteArray data = isStringType(v.type) ? utf8ToUtf16le(v.data) : v.data;
    line += v.type == REG_BINARY ? QStringLiteral("hex:")
                                 : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    // Wrapped as the format does it: lines under 80 columns, "\" to continue.
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Each byte as two lowercase hex digits: 10 gives "0a".
        const QString byte = QStringLiteral("%1").arg(uchar(data[i]), 2, 16, QLatin1Char('0'));
        // The current line starts after the last LF; before the first break this is the start of
        // the whole "name=hex:" text.
        const qsizetype lineStart = line.lastIndexOf(QLatin1Char('\n')) + 1;
        // Four columns are kept free for the byte, its comma and a possible backslash. If adding
        // them would pass 79, the line ends with "\", CRLF and a two-space indent; parseRegFile
        // joins such lines back together.
        if (i > 0 && line.size() - lineStart + 4 > 79)
            line += QStringLiteral("\\\r\n  ");
        line += byte;
        if (i + 1 < data.size())
            line += QLatin1Char(',');
    }
    return line;
}

// Appends the key and everything below it; false with *why when it cannot.
bool exportKey(HKEY k, const QString &fullName, QString *text, QString *why)
{
    *text += "[" + fullName + "]\r\n";
    for (const Value &v : valuesOf(k)) {
        // Refused rather than written so that an import would change it.
        if (!writableName(v.name)) {
            *why = QStringLiteral("the value name %1 in %2 holds a line break, which a .reg "
                                  "file cannot hold")
                       .arg(quotedRegString(v.name), fullName);
            return false;
        }
        // utf8ToUtf16le decodes these bytes; if they are not valid UTF-8 they would be exported as
        // different bytes, and an import would store those instead.
        if (isStringType(v.type) && !QByteArrayView(v.data).isValidUtf8()) {
            *why = QStringLiteral("the value %1 in %2 holds text that is not valid UTF-8, "
                                  "which a .reg file cannot hold")
                       .arg(quotedRegString(v.name), fullName);
            return false;
        }
        *text += regLine(v) + "\r\n";
    }
    *text += QStringLiteral("\r\n");
    for (const QString &sub : subkeyNames(k)) {
        if (!writableName(sub)) {
            *why = QStringLiteral("the key name %1 in %2 holds a line break, which a .reg file "
                                  "cannot hold")
                       .arg(quotedRegString(sub), fullName);
            return false;
        }
        HKEY child{};
        // The subkey is opened by name under k. If it cannot be opened it disappeared after
        // subkeyNames listed it, so the export is reported as a change while running rather than
        // as a damaged store.
        if (RegOpenKeyExA(k, sub.toUtf8().constData(), 0, KEY_ALL_ACCESS, &child) !=
            ERROR_SUCCESS) {
            *why = QStringLiteral("%1 changed during the export; try again").arg(fullName);
            return false;
        }
        const bool ok = exportKey(child, fullName + "\\" + sub, text, why);
        // Closed before ok is checked, so the handle is released on both paths.
        RegCloseKey(child);
        if (!ok)
            return false;
    }
    return true;
}

// Deletes depth-first: opens the key, deletes the tree of each subkey, closes the handle, then
// deletes the now empty key by name under its parent. The subkey names are collected before any
// are deleted, so removing one does not shift the enumeration indexes. The first failure stops the
// walk and is returned, and the keys before it stay deleted, so both callers run this inside a
// Transaction.
LSTATUS deleteTree(HKEY parent, const QString &name)
{
    HKEY k{};
    LSTATUS rc = RegOpenKeyExA(parent, name.toUtf8().constData(), 0, KEY_ALL_ACCESS, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    for (const QString &sub : subkeyNames(k)) {
        rc = deleteTree(k, sub);
        if (rc != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? RegDeleteKeyA(parent, name.toUtf8().constData()) : rc;
}

// One change a .reg file asks for.
struct Op
{
    // line is the file line the change came from, used in import errors. CreateKey and DeleteKey
    // leave value empty, and DeleteValue uses only its name.
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    KeyPath key;
    Value value;
    int line = 0;
};

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The bytes as Windows-1252 text, or the first byte that is none.
std::optional<QString> fromCp1252(QByteArrayView bytes, uchar *bad)
{
    // One character per byte, so the string is sized to the byte count. Bytes below 0x80 and from
    // 0xA0 up keep their value as a code point; only 0x80 to 0x9F go through the table.
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0) {
            c = kCp1252High[b - 0x80];
            if (!c) {
                *bad = b;
                return std::nullopt;
            }
        }
        s[i] = QChar(c);
    }
    return s;
}

// The lines of a .reg file as text. A file with a UTF-16 byte order mark is
// UTF-16; one whose first line is REGEDIT4 and has no mark is Windows-1252
// (*ansi); any other is UTF-8. Text that is not valid in its encoding is
// refused by its line number: a guessed character would change a name.
bool decodeLines(const QByteArray &raw, QStringList *lines, bool *ansi, QString *error)
{
    // Sets *error to "line N: why" and returns false, so each check can end with "return
    // bad(...)".
    auto bad = [&](qsizetype line, const QString &why) {
        *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return false;
    };
    lines->clear();
    *ansi = false;
    // An FF FE start means UTF-16 little-endian and FE FF big-endian; both marks are skipped when
    // decoding.
    const bool le = raw.startsWith("\xff\xfe"), be = raw.startsWith("\xfe\xff");
    if (le || be) {
        // Rounded down, so an odd last byte is left out of the text here and reported after the
        // lines are checked.
        const qsizetype units = (raw.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        if (le)
            qFromLittleEndian<char16_t>(raw.constData() + 2, units, text.data());
        else
            qFromBigEndian<char16_t>(raw.constData() + 2, units, text.data());
        *lines = text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines->size(); ++n) {
            if (!lines->at(n).isValidUtf16())
                return bad(n + 1, QStringLiteral("not valid UTF-16 text (a lone surrogate)"));
        }
        // Reported against the last line, since that is where the lone byte sits.
        if ((raw.size() - 2) % 2)
            return bad(lines->size(), QStringLiteral("the file ends in half a UTF-16 character"));
    } else {
        const bool bom = raw.startsWith("\xef\xbb\xbf");
        const QList<QByteArray> rawLines = raw.mid(bom ? 3 : 0).split('\n');
        // Only the first non-blank line decides: REGEDIT4 without a UTF-8 mark makes the file
        // Windows-1252. With the mark it stays UTF-8 and is refused by the check below.
        for (const QByteArray &l : rawLines) {
            if (l.trimmed().isEmpty())
                continue;
            *ansi = !bom && l.trimmed() == "REGEDIT4";
            break;
        }
        for (qsizetype n = 0; n < rawLines.size(); ++n) {
            const QByteArray &l = rawLines[n];
            if (*ansi) {
                uchar b = 0;
                const auto text = fromCp1252(l, &b);
                if (!text)
                    return bad(n + 1, QStringLiteral("byte 0x%1 is no Windows-1252 character")
                                          .arg(b, 2, 16, QLatin1Char('0')));
                *lines << *text;
            } else {
                if (!QByteArrayView(l).isValidUtf8())
                    return bad(n + 1, QStringLiteral("not valid UTF-8 text"));
                *lines << exact(l);
            }
        }
    }
    // A REGEDIT4 header is accepted only in a file read as Windows-1252; in UTF-16 or UTF-8 with a
    // mark it is refused, because its hex string data would then be read the wrong way.
    for (qsizetype n = 0; n < lines->size(); ++n) {
        const QString t = lines->at(n).trimmed();
        if (t.isEmpty())
            continue;
        if (t == QLatin1String("REGEDIT4") && !*ansi)
            return bad(n + 1, QStringLiteral("a REGEDIT4 file is ANSI (Windows-1252) text, "
                                             "this one is Unicode"));
        break;
    }
    return true;
}

// Reads a "quoted" string with \\ and \" escapes starting at pos; pos ends after it.
std::optional<QString> readQuoted(const QString &s, qsizetype &pos)
{
    if (pos >= s.size() || s[pos] != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < s.size(); ++pos) {
        const QChar c = s[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        if (c == QLatin1Char('\\') && pos + 1 < s.size())
            out += s[++pos];
        else
            out += c;
    }
    return std::nullopt;
}

std::optional<Value> parseData(const QString &name, const QString &data, bool ansi, QString *why)
{
    Value v;
    v.name = name;
    // The quoted text must fill all of data: "a" x is refused. It is stored with one terminating
    // NUL, the same form that regLine writes back as a quoted string.
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const auto text = readQuoted(data, pos);
        if (!text || pos != data.size()) {
            *why = QStringLiteral("a string value must be one quoted text");
            return std::nullopt;
        }
        v.type = REG_SZ;
        v.data = text->toUtf8() + '\0';
        return v;
    }
    // The digits may be empty or too many and still parse, so both are checked apart from ok:
    // dword:1 gives 01 00 00 00, and nine digits are refused.
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = data.mid(6);
        const uint n = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8) {
            *why = QStringLiteral("dword: needs up to 8 hex digits");
            return std::nullopt;
        }
        v.type = REG_DWORD;
        v.data = QByteArray(4, '\0');
        qToLittleEndian<quint32>(n, v.data.data());
        return v;
    }
    QString hex;
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        v.type = REG_BINARY;
        hex = data.mid(4);
    } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        // The type is the hex text between "hex(" and "):". hex(7): gives 7 and hex(b): gives 11.
        // close must be past index 4, so at least one digit is required.
        const qsizetype close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        v.type = close > 4 ? data.mid(4, close - 4).toUInt(&ok, 16) : 0;
        if (!ok) {
            *why = QStringLiteral("hex(TYPE): needs a hex type number");
            return std::nullopt;
        }
        hex = data.mid(close + 2);
    } else {
        *why = QStringLiteral("unknown value format (expected \"text\", dword:, hex: or hex(n):)");
        return std::nullopt;
    }
    const auto bytes = parseHex(hex);
    if (!bytes) {
        *why = QStringLiteral("bad hex bytes");
        return std::nullopt;
    }
    // The text is recoded to UTF-8 for the store. Terminating NULs carry over: hex(2):41,00,00,00
    // is stored as 41 00. The bytes are Windows-1252 in a REGEDIT4 file and UTF-16LE in every
    // other file.
    if (isStringType(v.type) && ansi) {
        // REGEDIT4 writes these types as ANSI bytes.
        uchar b = 0;
        const auto text = fromCp1252(*bytes, &b);
        if (!text) {
            *why = QStringLiteral("byte 0x%1 is no Windows-1252 character")
                       .arg(b, 2, 16, QLatin1Char('0'));
            return std::nullopt;
        }
        v.data = text->toUtf8();
    } else if (isStringType(v.type)) {
        // UTF-16 needs whole two-byte units, so an odd count cannot be text.
        if (bytes->size() % 2) {
            *why = QStringLiteral("UTF-16 text with an odd number of bytes");
            return std::nullopt;
        }
        QString s(bytes->size() / 2, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(bytes->constData(), s.size(), s.data());
        if (!s.isValidUtf16()) {
            *why = QStringLiteral("not valid UTF-16 text (a lone surrogate)");
            return std::nullopt;
        }
        v.data = s.toUtf8();
    } else {
        // Any other type is stored exactly as the bytes were given.
        v.data = *bytes;
    }
    return v;
}

// Why a key path cannot name a key, or empty.
QString badKeyPath(const KeyPath &key)
{
    // A bare root is always valid. Each part of sub must be non-empty, at most kMaxKeyNameChars
    // UTF-16 units long, and free of NUL. "Software\\X" has an empty part between the two
    // backslashes and is refused.
    if (key.sub.isEmpty())
        return QString();
    for (const QString &n : key.sub.split(QLatin1Char('\\'))) {
        if (n.isEmpty())
            return QStringLiteral("an empty key name (two \"\\\" in a row)");
        if (n.size() > kMaxKeyNameChars)
            return QStringLiteral("a key name longer than %1 characters").arg(kMaxKeyNameChars);
        if (n.contains(QChar(0)))
            return QStringLiteral("a key name holds a NUL character");
    }
    return QString();
}

// Turns the lines into a list of changes and touches nothing in the store, so a file that fails at
// any line changes nothing. Each [key] line adds a CreateKey, or a DeleteKey for [-key]. Each
// value line adds a SetValue, or a DeleteValue for name=-.
bool parseRegFile(const QStringList &lines, bool ansi, std::vector<Op> *ops, QString *error)
{
    qsizetype i = 0;
    // Strips one trailing CR and moves i forward, so after a call i equals the 1-based number of
    // the line just read.
    auto next = [&](QString *line) {
        if (i >= lines.size())
            return false;
        *line = lines[i++];
        if (line->endsWith(QLatin1Char('\r')))
            line->chop(1);
        return true;
    };
    QString line;
    // Skips leading blank lines. If every line is blank, line stays blank and fails the header
    // check.
    while (next(&line) && line.trimmed().isEmpty()) {
    }
    // Either header is accepted here; decodeLines has already checked that a REGEDIT4 header sits
    // in a Windows-1252 file.
    if (line.trimmed() != QLatin1String("Windows Registry Editor Version 5.00") &&
        line.trimmed() != QLatin1String("REGEDIT4")) {
        *error = QStringLiteral("not a .reg file (first line must be \"Windows Registry Editor "
                                "Version 5.00\")");
        return false;
    }
    std::optional<KeyPath> current;
    bool deletedSection = false;
    while (next(&line)) {
        const int lineNo = int(i);
        QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        auto bad = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
            return false;
        };
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')))
                return bad(QStringLiteral("a key line must end with \"]\""));
            QString name = t.mid(1, t.size() - 2);
            // A leading "-" turns the section into a deletion, so "[-HKCU\Software\X]" deletes
            // that key and everything below it.
            deletedSection = name.startsWith(QLatin1Char('-'));
            if (deletedSection)
                name.remove(0, 1);
            current = parseKey(name);
            if (!current)
                return bad(QStringLiteral("unknown root in \"%1\"").arg(name));
            if (const QString why = badKeyPath(*current); !why.isEmpty())
                return bad(why);
            if (deletedSection && current->sub.isEmpty())
                return bad(QStringLiteral("a root cannot be deleted"));
            ops->push_back(
                Op{deletedSection ? Op::DeleteKey : Op::CreateKey, *current, {}, lineNo});
            continue;
        }
        if (!current)
            return bad(QStringLiteral("a value before the first [key] line"));
        if (deletedSection)
            return bad(QStringLiteral("a value under a key that is being deleted"));
        QString name;
        qsizetype pos = 0;
        // "@" names the default value, whose name stays empty; anything between "@" and "=" fails
        // the check below.
        if (t.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            const auto quoted = readQuoted(t, pos);
            if (!quoted)
                return bad(QStringLiteral("expected \"name\"= or @="));
            name = *quoted;
            // Such names could only be stored cut or changed.
            if (name.contains(QChar(0)))
                return bad(QStringLiteral("a value name holds a NUL character"));
            if (name.size() > kMaxValueNameChars)
                return bad(QStringLiteral("a value name longer than %1 characters")
                               .arg(kMaxValueNameChars));
        }
        while (pos < t.size() && t[pos].isSpace())
            ++pos;
        if (pos >= t.size() || t[pos] != QLatin1Char('='))
            return bad(QStringLiteral("expected \"=\" after the value name"));
        // Continuation lines are joined only for data that starts with "hex": each trailing "\" is
        // cut off and the next line is added trimmed. lineNo stays at the first line of the value.
        QString data = t.mid(pos + 1).trimmed();
        // Hex data continues over lines that end in "\".
        while (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive) &&
               data.endsWith(QLatin1Char('\\'))) {
            data.chop(1);
            QString more;
            if (!next(&more))
                return bad(QStringLiteral("the file ends inside a continued value"));
            data += more.trimmed();
        }
        // A value of "-" alone deletes the value and carries no type or data.
        if (data == QLatin1String("-")) {
            ops->push_back(Op{Op::DeleteValue, *current, Value{name, 0, {}}, lineNo});
            continue;
        }
        QString why;
        const auto v = parseData(name, data, ansi, &why);
        if (!v)
            return bad(why);
        ops->push_back(Op{Op::SetValue, *current, *v, lineNo});
    }
    return true;
}

// Returns the store's status for one change. CreateKey creates a key that is missing and keeps one
// that exists; its handle closes when k leaves the scope.
LSTATUS apply(const Op &op)
{
    switch (op.kind) {
    case Op::CreateKey: {
        Key k;
        return k.create(op.key);
    }
    case Op::DeleteKey: {
        // The path is split at its last backslash into the parent and the name to delete. A key
        // directly under the root has no backslash, so the parent is the root itself and the name
        // is all of sub.
        const qsizetype cut = op.key.sub.lastIndexOf(QLatin1Char('\\'));
        KeyPath parent = op.key;
        parent.sub = cut < 0 ? QString() : op.key.sub.left(cut);
        Key k;
        LSTATUS rc = k.open(parent);
        if (rc == ERROR_SUCCESS)
            rc = deleteTree(k.h(), op.key.sub.mid(cut + 1));
        // A missing parent or key counts as done, so deleting something absent does not stop an
        // import.
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    case Op::SetValue: {
        Key k;
        // The key is created if it is missing; parseRegFile always puts its CreateKey first
        // anyway.
        LSTATUS rc = k.create(op.key);
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueExA(k.h(), op.value.name.toUtf8().constData(), 0, op.value.type,
                                reinterpret_cast<const BYTE *>(op.value.data.constData()),
                                DWORD(op.value.data.size()));
        return rc;
    }
    case Op::DeleteValue: {
        Key k;
        LSTATUS rc = k.open(op.key);
        if (rc == ERROR_SUCCESS)
            rc = RegDeleteValueA(k.h(), op.value.name.toUtf8().constData());
        // As for keys, a value or key that does not exist counts as deleted.
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    }
    // Reached only by a kind outside the four listed.
    return ERROR_INVALID_PARAMETER;
}

// --- Commands ------------------------------------------------------------------

// PATH split into its key and value name ("KEY\" names the default value).
std::optional<std::pair<KeyPath, QString>> splitValuePath(const QString &path)
{
    // Splits at the last backslash: "HKCU\Software\X\Name" gives key Software\X and name "Name",
    // and "HKCU\Software\" gives an empty name, which is the default value. A path with no
    // backslash gives nullopt.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return std::nullopt;
    const auto key = parseKey(path.left(cut));
    if (!key)
        return std::nullopt;
    return std::make_pair(*key, path.mid(cut + 1));
}

// Prints subkeys first, each with a trailing "\", then one line per value: the name (@ for the
// default), a tab, the type, a tab, and the text from shown. The newlines that shown puts between
// REG_MULTI_SZ strings are printed as "\0", so each value keeps one line.
int cmdList(const QString &path)
{
    const auto key = parseKey(path);
    if (!key)
        return fail(QStringLiteral("\"%1\" does not start with a root such as HKCU").arg(path),
                    Usage);
    Key k;
    // Nonzero means failure, since ERROR_SUCCESS is 0.
    if (const LSTATUS rc = k.open(*key))
        return fail(QStringLiteral("cannot open %1: %2").arg(key->full(), describe(rc)));
    for (const QString &s : subkeyNames(k.h()))
        out(s + "\\\n");
    for (const Value &v : valuesOf(k.h()))
        out((v.name.isEmpty() ? QStringLiteral("@") : v.name) + "\t" + typeName(v.type) + "\t" +
            shown(v).replace(QLatin1Char('\n'), QLatin1String("\\0")) + "\n");
    return Ok;
}

int cmdRead(const QString &path)
{
    const auto split = splitValuePath(path);
    if (!split)
        return fail(QStringLiteral("\"%1\" is not KEY\\NAME under a root such as HKCU").arg(path),
                    Usage);
    Key k;
    if (const LSTATUS rc = k.open(split->first))
        return fail(QStringLiteral("cannot open %1: %2").arg(split->first.full(), describe(rc)));
    Value v{split->second, 0, {}};
    const QByteArray name = v.name.toUtf8();
    DWORD size = 0;
    // The first query has no buffer and returns only the type and the size. The second reads the
    // data into a buffer of that size.
    LSTATUS rc = RegQueryValueExA(k.h(), name.constData(), nullptr, &v.type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        v.data.resize(size);
        rc = RegQueryValueExA(k.h(), name.constData(), nullptr, &v.type,
                              reinterpret_cast<BYTE *>(v.data.data()), &size);
    }
    if (rc != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot read %1: %2").arg(path, describe(rc)));
    out(shown(v) + "\n");
    return Ok;
}

// main passes at least three arguments: PATH, TYPE, then one or more values. Only REG_MULTI_SZ
// takes more than one value.
int cmdWrite(const QStringList &args)
{
    const auto split = splitValuePath(args[0]);
    if (!split)
        return fail(
            QStringLiteral("\"%1\" is not KEY\\NAME under a root such as HKCU").arg(args[0]),
            Usage);
    const auto type = parseType(args[1]);
    if (!type)
        return fail(QStringLiteral("unknown type \"%1\"").arg(args[1]), Usage);
    const QStringList vals = args.mid(2);
    if (*type != REG_MULTI_SZ && vals.size() != 1)
        return fail(QStringLiteral("%1 takes exactly one VALUE").arg(typeName(*type)), Usage);
    QByteArray data;
    if (*type == REG_SZ || *type == REG_EXPAND_SZ) {
        data = vals[0].toUtf8() + '\0';
    } else if (*type == REG_MULTI_SZ) {
        // Each string gets its own NUL and the list ends with one more, so "a" "b" gives a\0b\0\0.
        for (const QString &s : vals)
            data += s.toUtf8() + '\0';
        data += '\0';
    } else if (*type == REG_BINARY) {
        const auto bytes = parseHex(vals[0]);
        if (!bytes)
            return fail(QStringLiteral("\"%1\" is not a list of hex bytes").arg(vals[0]), Usage);
        data = *bytes;
    } else {
        const auto bytes = dwordBytes(vals[0]);
        if (!bytes)
            return fail(QStringLiteral("\"%1\" is not a 32-bit number").arg(vals[0]), Usage);
        data = *bytes;
    }
    Key k;
    // The key is created if missing, so writing a value also makes its key.
    LSTATUS rc = k.create(split->first);
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(k.h(), split->second.toUtf8().constData(), 0, *type,
                            reinterpret_cast<const BYTE *>(data.constData()), DWORD(data.size()));
    if (rc != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot write %1: %2").arg(args[0], describe(rc)));
    return Ok;
}

int cmdDelete(const QString &path, bool recursive)
{
    // A trailing backslash deletes a key; without one, the path names a value.
    if (path.endsWith(QLatin1Char('\\'))) {
        const auto key = parseKey(path);
        if (!key)
            return fail(QStringLiteral("\"%1\" does not start with a root such as HKCU").arg(path),
                        Usage);
        if (key->sub.isEmpty())
            return fail(QStringLiteral("a root cannot be deleted"), Usage);
        const qsizetype cut = key->sub.lastIndexOf(QLatin1Char('\\'));
        KeyPath parent = *key;
        parent.sub = cut < 0 ? QString() : key->sub.left(cut);
        const QString name = key->sub.mid(cut + 1);
        Key k;
        LSTATUS rc = k.open(parent);
        if (rc == ERROR_SUCCESS) {
            // A tree goes whole or not at all, never one key at a time.
            Transaction batch;
            if (!batch.isActive())
                return fail(QStringLiteral("cannot delete %1: %2").arg(key->full(), storeLocked()));
            rc = recursive ? deleteTree(k.h(), name)
                           : RegDeleteKeyA(k.h(), name.toUtf8().constData());
            if (rc == ERROR_SUCCESS)
                rc = batch.commit();
        }
        // Without -r, RegDeleteKeyA returns this status for a key that still has subkeys, so the
        // hint to use -r is printed.
        if (rc == ERROR_ACCESS_DENIED && !recursive)
            return fail(QStringLiteral("%1 has subkeys; use delete -r to delete them too")
                            .arg(key->full()));
        if (rc != ERROR_SUCCESS)
            return fail(QStringLiteral("cannot delete %1: %2").arg(key->full(), describe(rc)));
        return Ok;
    }
    const auto split = splitValuePath(path);
    if (!split)
        return fail(QStringLiteral("\"%1\" is not KEY\\NAME under a root such as HKCU").arg(path),
                    Usage);
    // A single value is deleted without a Transaction, and here a missing value is reported as a
    // failure, unlike in an import.
    Key k;
    LSTATUS rc = k.open(split->first);
    if (rc == ERROR_SUCCESS)
        rc = RegDeleteValueA(k.h(), split->second.toUtf8().constData());
    if (rc != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot delete %1: %2").arg(path, describe(rc)));
    return Ok;
}

// The whole export is built in memory and the file is opened only after exportKey succeeded, so a
// refused export never creates or truncates FILE.
int cmdExport(const QString &path, const QString &file)
{
    const auto key = parseKey(path);
    if (!key)
        return fail(QStringLiteral("\"%1\" does not start with a root such as HKCU").arg(path),
                    Usage);
    Key k;
    if (const LSTATUS rc = k.open(*key))
        return fail(QStringLiteral("cannot open %1: %2").arg(key->full(), describe(rc)));
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    QString why;
    if (!exportKey(k.h(), key->full(), &text, &why))
        return fail(why + QStringLiteral("; nothing was written"));
    // Saved as UTF-16LE with an FF FE mark and CRLF line ends, the form decodeLines reads as
    // UTF-16.
    QByteArray bytes("\xff\xfe", 2);
    bytes.resize(2 + text.size() * 2);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(file, f.errorString()));
    return Ok;
}

// 64 × 1024 × 1024 = 67,108,864 bytes.
constexpr qint64 kMaxImportBytes = 64 * 1024 * 1024;

// The whole file, if it is a regular file of a sane size.
std::optional<QByteArray> readImportFile(const QString &file, QString *why)
{
    // Non-blocking, so that a FIFO cannot hold the open; checked on the open
    // descriptor, so that what is read is what was checked.
    const int fd =
        ::open(platform::EncodeFileName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // qt_error_string turns errno into a readable reason.
    if (fd < 0) {
        *why = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat sb;
    QByteArray data;
    bool ok = false;
    if (::fstat(fd, &sb) != 0) {
        *why = qt_error_string(errno);
    } else if (!S_ISREG(sb.st_mode)) {
        *why = QStringLiteral("not a regular file");
    } else if (sb.st_size > kMaxImportBytes) {
        *why = QStringLiteral("larger than 64 MB (%1 bytes)").arg(sb.st_size);
    } else {
        // Reads at most the size fstat reported, so a file that grows while being read is cut at
        // that size. An empty file gives an empty array, which parseRegFile then refuses for
        // lacking a header.
        data.resize(qsizetype(sb.st_size));
        qsizetype got = 0;
        ok = true;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            // A read cut short by a signal is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *why = qt_error_string(errno);
                ok = false;
                break;
            }
            // The file ended sooner than fstat said it would; the data is shortened below.
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got); // a file that shrank meanwhile
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return data;
}

// Result codes that mean the file asked for something no store can hold.
bool badInput(LSTATUS rc)
{
    return rc == ERROR_BAD_PATHNAME || rc == ERROR_INVALID_PARAMETER ||
           rc == ERROR_NO_UNICODE_TRANSLATION;
}

// Works in order: reads the file, decodes it, and parses every line before touching the store. It
// then applies the changes in file order inside one Transaction and commits only if all of them
// worked. The first failure returns with the line of the change that failed.
int cmdImport(const QString &file)
{
    QString why;
    const auto raw = readImportFile(file, &why);
    if (!raw)
        return fail(QStringLiteral("cannot read %1: %2; nothing was changed").arg(file, why),
                    Usage);
    std::vector<Op> ops;
    QString error;
    QStringList lines;
    bool ansi = false;
    if (!decodeLines(*raw, &lines, &ansi, &error) || !parseRegFile(lines, ansi, &ops, &error))
        return fail(QStringLiteral("%1: %2; nothing was changed").arg(file, error), Usage);
    // All or nothing: without the batch the changes would land one by one.
    Transaction batch;
    if (!batch.isActive())
        return fail(QStringLiteral("%1: %2; nothing was changed").arg(file, storeLocked()));
    for (const Op &op : ops) {
        if (const LSTATUS rc = apply(op))
            return fail(QStringLiteral("%1: line %2: %3; nothing was changed")
                            .arg(file)
                            .arg(op.line)
                            .arg(describe(rc)),
                        badInput(rc) ? Usage : Failed);
    }
    if (const LSTATUS rc = batch.commit())
        return fail(QStringLiteral("%1: %2; nothing was changed").arg(file, describe(rc)));
    return Ok;
}

} // namespace

int main(int argc, char **argv)
{
    // QCoreApplication provides arguments() below.
    QCoreApplication app(argc, argv);
    // No windows here: what the store would show in a box goes to stderr.
    platform::SetMsgBoxHook([](const platform::MsgBoxCall &c) { fail(c.text, Failed); });

    QStringList args = app.arguments().mid(1);
    const QString usage = QString::fromLatin1(kUsage).arg(StorePath());
    // With no arguments the usage goes to stderr and the exit status is Usage; asked for with
    // --help, -h or help it goes to stdout with Ok.
    if (args.isEmpty()) {
        std::fputs(usage.toUtf8().constData(), stderr);
        return Usage;
    }
    const QString cmd = args.takeFirst();
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") ||
        cmd == QLatin1String("help")) {
        out(usage);
        return Ok;
    }
    // needs(n) requires exactly n arguments after the command; needs(n, true) requires at least n.
    auto needs = [&](int n, bool more = false) {
        return more ? args.size() >= n : args.size() == n;
    };
    int rc = Usage;
    // "delete -r PATH" matches only the second delete branch, since the first needs exactly one
    // argument. "delete -r" alone takes "-r" as a path and fails as a bad path.
    if (cmd == QLatin1String("list") && needs(1))
        rc = cmdList(args[0]);
    else if (cmd == QLatin1String("read") && needs(1))
        rc = cmdRead(args[0]);
    else if (cmd == QLatin1String("write") && needs(3, true))
        rc = cmdWrite(args);
    else if (cmd == QLatin1String("delete") && needs(1))
        rc = cmdDelete(args[0], false);
    else if (cmd == QLatin1String("delete") && needs(2) && args[0] == QLatin1String("-r"))
        rc = cmdDelete(args[1], true);
    else if (cmd == QLatin1String("export") && needs(2))
        rc = cmdExport(args[0], args[1]);
    else if (cmd == QLatin1String("import") && needs(1))
        rc = cmdImport(args[0]);
    else
        return fail(QStringLiteral("unknown command or wrong arguments: %1 (see --help)")
                        .arg(QStringList(app.arguments().mid(1)).join(QLatin1Char(' '))),
                    Usage);
    // Runs after every command that was dispatched, whatever its result; the help and usage exits
    // above return before it.
    CloseStore();
    return rc;
}
