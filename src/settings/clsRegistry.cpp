/*
 * Carries out clsRegistry's operations with the ANSI registry calls. Each one checks m_Key through
 * Key() and splits the path at its last backslash into a key path and a value name. OpenKey then
 * splits the key path at its first backslash into a root, mapped by getRoot, and a subkey, and
 * KeyCloser closes what was opened on return or throw. Names travel as the bytes
 * platform::EncodeFileName gives and come back through DecodeFileName. Values are exchanged as
 * text: REG_SZ as UTF-8 with a NUL, REG_BINARY as one byte per character, REG_DWORD as a
 * little-endian signed 32-bit number.
 */
#include "settings/clsRegistry.h"

#include "platform/FileNames.h"

#include <QRegularExpression>
#include <QtEndian>

using namespace reg;

namespace {

// Key and value names go to the registry exactly: a byte that came from a
// file name and is not UTF-8 stays that byte (and the registry refuses the
// name) instead of turning into a "?" that would meet another name.
QByteArray nameBytes(const QString &name)
{
    return platform::EncodeFileName(name);
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Closes the key an operation opened, also when it raises.
class KeyCloser
{
public:
    explicit KeyCloser(HKEY h) : h_(h) {}
    ~KeyCloser() { RegCloseKey(h_); }
    KeyCloser(const KeyCloser &) = delete;
    KeyCloser &operator=(const KeyCloser &) = delete;

private:
    HKEY h_;
};

// Only the space character counts, as in the byte rule and its read-back.
QString trimSpaces(const QString &s)
{
    // Tabs and other white space stay, unlike with QString::trimmed(): "  a b  " gives "a b".
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

qint32 toLong(const QString &text)
{
    // A sign and surrounding white space are allowed, but no point or exponent, so "12.5" and
    // "1e3" fail as a type mismatch before any conversion.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!wholeNumber.match(text).hasMatch())
        throw RegError{regerr::Conversion, QStringLiteral("setValue"),
                       QStringLiteral("Type mismatch: %1 is not a whole number").arg(quoted(text))};
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Digits that pass the pattern can still exceed 32 bits. "3000000000" is above 2147483647 and
    // raises the overflow error, as does a digit run too long even for 64 bits, which leaves ok
    // false.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw RegError{regerr::Conversion, QStringLiteral("setValue"),
                       QStringLiteral("Overflow: %1 is outside the range of a 32-bit number")
                           .arg(quoted(text))};
    return qint32(v);
}

} // namespace

void clsRegistry::Key(const QString &k)
{
    if (k.isEmpty() || k == QLatin1String("\\"))
        throw RegError{regerr::InvalidKey, QStringLiteral("Let Key"),
                       QStringLiteral("Ungültiger Schlüssel")};
    m_Key = k;
}

void clsRegistry::KeyExists(bool)
{
    throw RegError{regerr::ReadOnlyProperty, QStringLiteral("keyExists"), QString()};
}

HKEY clsRegistry::getRoot(const QString &name)
{
    static const struct
    {
        const char *shortName;
        const char *fullName;
        HKEY key;
    } roots[] = {
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKU", "HKEY_USERS", HKEY_USERS},
        {"HKDD", "HKEY_DYN_DATA", HKEY_DYN_DATA},
        {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    };
    const QString upper = name.toUpper();
    for (const auto &r : roots)
        if (upper == QLatin1String(r.shortName) || upper == QLatin1String(r.fullName))
            return r.key;
    throw RegError{regerr::UnknownRoot, QStringLiteral("getRoot"),
                   QStringLiteral("Unbekannter Hauptschlüssel: ") + quoted(name)};
}

HKEY clsRegistry::OpenKey(const QString &path)
{
    const qsizetype cut = path.indexOf(QLatin1Char('\\'));
    // A path without a backslash is a bare root name, and its predefined handle is returned
    // without opening anything.
    if (cut < 0)
        return getRoot(path);
    const HKEY root = getRoot(path.left(cut));
    HKEY key{};
    const LSTATUS rc =
        RegOpenKeyExA(root, nameBytes(path.mid(cut + 1)).constData(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS)
        throw RegError{regerr::CannotOpen, QStringLiteral("OpenKey"),
                       QStringLiteral("Kann Schlüssel nicht öffnen ") + quoted(path) +
                           QStringLiteral(", Error # ") + QString::number(rc)};
    return key;
}

bool clsRegistry::KeyExists()
{
    bool answer = false;
    try {
        Key(m_Key);
        // A trailing backslash tests that the key opens; otherwise the value is read, so an
        // existing key whose value is missing counts as absent. Any exception gives false.
        if (m_Key.endsWith(QLatin1Char('\\'))) {
            RegCloseKey(OpenKey(m_Key));
        } else {
            getValue();
        }
        answer = true;
    } catch (...) {
        answer = false;
    }
    m_KeyExists = answer;
    return answer;
}

QVariant clsRegistry::getValue()
{
    Key(m_Key);
    const qsizetype cut = m_Key.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        throw RegError{regerr::InvalidKey, QStringLiteral("getValue"),
                       QStringLiteral("Ungültiger Schlüssel: ") + quoted(m_Key)};
    const HKEY key = OpenKey(m_Key.left(cut));
    KeyCloser closer(key);
    const QByteArray name = nameBytes(m_Key.mid(cut + 1));

    DWORD type = REG_NONE;
    DWORD size = 0;
    BYTE probe = 0;
    // The first query passes a one-byte buffer to learn the type and size. A larger value answers
    // ERROR_MORE_DATA and is read again into a buffer of that size. A value of at most one byte
    // answers success at once and gives empty text. A type outside the three handled keeps
    // ERROR_MORE_DATA and raises CannotRead.
    LSTATUS rc = RegQueryValueExA(key, name.constData(), nullptr, &type, &probe, &size);
    QString text;
    if (rc == ERROR_MORE_DATA) {
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            QByteArray buf(qsizetype(size), '\0');
            rc = RegQueryValueExA(key, name.constData(), nullptr, &type,
                                  reinterpret_cast<BYTE *>(buf.data()), &size);
            buf.truncate(qsizetype(size));
            // Drop the terminating NUL; a text stored without one keeps its last character.
            if (buf.endsWith('\0'))
                buf.chop(1);
            text = QString::fromUtf8(buf);
            break;
        }
        case REG_BINARY: {
            QByteArray buf(qsizetype(size), '\0');
            rc = RegQueryValueExA(key, name.constData(), nullptr, &type,
                                  reinterpret_cast<BYTE *>(buf.data()), &size);
            // One character per byte: the byte's value is the character's code.
            text = trimSpaces(QString::fromLatin1(buf.constData(), qsizetype(size)));
            break;
        }
        case REG_DWORD: {
            uchar buf[4] = {};
            DWORD four = 4;
            rc = RegQueryValueExA(key, name.constData(), nullptr, &type, buf, &four);
            // Exactly four bytes are read, whatever the first query reported, and taken as signed:
            // FF FF FF FF gives "-1".
            text = QString::number(qFromLittleEndian<qint32>(buf));
            break;
        }
        default:
            break;
        }
    }
    if (rc != ERROR_SUCCESS)
        throw RegError{regerr::CannotRead, QStringLiteral("getValue"),
                       QStringLiteral("Kann Schlüssel nicht lesen ") + quoted(m_Key)};
    return QVariant(text);
}

bool clsRegistry::setValue(const QString &strStore, qint32 RegType)
{
    Key(m_Key);
    const qsizetype cut = m_Key.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        throw RegError{regerr::InvalidKey, QStringLiteral("setValue"),
                       QStringLiteral("Ungültiger Schlüssel: ") + quoted(m_Key)};
    const QString keyPath = m_Key.left(cut);
    const QByteArray name = nameBytes(m_Key.mid(cut + 1));

    HKEY key{};
    LSTATUS rc = ERROR_SUCCESS;
    const qsizetype rootCut = keyPath.indexOf(QLatin1Char('\\'));
    // A key path with no backslash, such as "HKCU" in "HKCU\Name", is a root and is opened as it
    // stands. Deeper paths go through RegCreateKeyExA, which opens the key or creates every
    // missing level.
    if (rootCut >= 0) {
        // KeyExists tests the whole path, value name included, so with autoCreate off the write
        // goes ahead only when the value itself already exists.
        if (!KeyExists() && !m_autoCreate)
            throw RegError{regerr::NotCreated, QStringLiteral("setValue"),
                           QStringLiteral("Schlüssel wird nicht angelegt")};
        const HKEY root = getRoot(keyPath.left(rootCut));
        char noClass[1] = {'\0'};
        const SECURITY_ATTRIBUTES security{};
        DWORD disposition = 0;
        rc = RegCreateKeyExA(root, nameBytes(keyPath.mid(rootCut + 1)).constData(), 0, noClass,
                             REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &security,
                             &key, &disposition);
        if (rc != ERROR_SUCCESS)
            throw RegError{regerr::CreateFailed, QStringLiteral("setValue"),
                           QStringLiteral("Fehler beim Erstellen/Zugriff auf Schlüssel ") +
                               quoted(m_Key) + QStringLiteral(" Error #: ") + QString::number(rc)};
    } else {
        key = OpenKey(keyPath);
    }
    KeyCloser closer(key);

    switch (RegType) {
    case REG_SZ: {
        QByteArray data = strStore.toUtf8();
        data.append('\0');
        rc = RegSetValueExA(key, name.constData(), 0, REG_SZ,
                            reinterpret_cast<const BYTE *>(data.constData()), DWORD(data.size()));
        break;
    }
    case REG_BINARY: {
        // Every space is skipped, inner ones too: "A B" stores the two bytes 41 42. A character
        // above 255 raises BadBinary before anything is written.
        const QString prepared = trimSpaces(strStore) + QLatin1Char(' ');
        QByteArray data;
        data.reserve(prepared.size());
        for (const QChar c : prepared) {
            if (c == QLatin1Char(' '))
                continue;
            if (c.unicode() > 255)
                throw RegError{regerr::BadBinary, QStringLiteral("setValue"),
                               QStringLiteral("Ungültige Binärzahl (größer als 255): ") +
                                   quoted(prepared)};
            data.append(char(c.unicode()));
        }
        rc = RegSetValueExA(key, name.constData(), 0, REG_BINARY,
                            reinterpret_cast<const BYTE *>(data.constData()), DWORD(data.size()));
        break;
    }
    case REG_DWORD: {
        uchar data[4];
        // toLong raises before anything is written when the text is not a 32-bit whole number; "
        // -5 " is stored as FB FF FF FF.
        qToLittleEndian<qint32>(toLong(strStore), data);
        rc = RegSetValueExA(key, name.constData(), 0, REG_DWORD, data, 4);
        break;
    }
    default:
        break;
    }
    // A RegType outside the three handled leaves rc at the open or create result, so the answer is
    // true with nothing written.
    return rc == ERROR_SUCCESS;
}

qint32 clsRegistry::delKey()
{
    Key(m_Key);
    // A trailing backslash deletes the key named by the last part: "HKCU\A\B\" opens HKCU\A and
    // deletes subkey B. m_Key stays shortened by that backslash, and a path ending in two
    // backslashes is refused.
    const bool wholeKey = m_Key.endsWith(QLatin1Char('\\'));
    if (wholeKey) {
        Key(m_Key.left(m_Key.size() - 1));
        if (m_Key.endsWith(QLatin1Char('\\')))
            throw RegError{regerr::InvalidKey, QStringLiteral("delKey"),
                           QStringLiteral("Ungültiger Schlüssel!")};
    }
    const qsizetype cut = m_Key.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        throw RegError{regerr::InvalidKey, QStringLiteral("delKey"),
                       QStringLiteral("Ungültiger Schlüssel!")};
    const HKEY key = OpenKey(m_Key.left(cut));
    KeyCloser closer(key);
    const QByteArray name = nameBytes(m_Key.mid(cut + 1));
    // The registry's code is returned, not raised, so a missing entry or a key that still has
    // subkeys reaches the caller as a number.
    return wholeKey ? RegDeleteKeyA(key, name.constData()) : RegDeleteValueA(key, name.constData());
}

QStringList clsRegistry::regEnum()
{
    Key(m_Key);
    const HKEY key = OpenKey(m_Key);
    KeyCloser closer(key);
    const bool subkeys = m_Key.endsWith(QLatin1Char('\\'));

    QStringList names;
    QByteArray buf(2048, '\0');
    // 2048 bytes fit most names. On ERROR_MORE_DATA the buffer grows once and --i repeats the same
    // index; at i = 0 the unsigned wrap and the loop's ++i give 0 again. Any later error ends the
    // list with the names found so far.
    for (DWORD i = 0;; ++i) {
        DWORD n = DWORD(buf.size());
        const LSTATUS rc =
            subkeys ? RegEnumKeyExA(key, i, buf.data(), &n, nullptr, nullptr, nullptr, nullptr)
                    : RegEnumValueA(key, i, buf.data(), &n, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_MORE_DATA && buf.size() < 4 * kMaxValueNameChars + 1) {
            // A long value name (up to 16,383 characters of up to 4 UTF-8 bytes):
            // ask again with room for the longest, rather than list a cut name.
            buf.resize(4 * kMaxValueNameChars + 1);
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            break;
        // On success, n is the name's length without its NUL, so only those bytes are decoded.
        names << platform::DecodeFileName(QByteArrayView(buf.constData(), qsizetype(n)));
    }
    return names;
}
