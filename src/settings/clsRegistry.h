#pragma once

// One registry entry, named by a path such as "HKCU\Software\Korvenix\Lystrand\LtRW"
// (root name, keys, value name; a trailing "\" names a key), and the
// operations on it. No key stays open between calls. Failures are raised as
// RegError; nothing is shown on screen.

#include "settings/RegistryApi.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct RegError
{
    qint32 number = 0;
    QString source;
    QString description;
};

namespace regerr {
inline constexpr qint32 InvalidKey = qint32(0x80040202);
inline constexpr qint32 UnknownRoot = qint32(0x80040203);
inline constexpr qint32 CannotOpen = qint32(0x80040204);
inline constexpr qint32 NotCreated = qint32(0x80040205);
inline constexpr qint32 ReadOnlyProperty = qint32(0x80040207);
inline constexpr qint32 CannotRead = qint32(0x80040208);
inline constexpr qint32 BadBinary = qint32(0x8004020C);
inline constexpr qint32 CreateFailed = qint32(0x8004020F);
// A text that is no 32-bit number in a type 4 write; deliberately none of the
// class's own numbers.
inline constexpr qint32 Conversion = 13;
} // namespace regerr

class clsRegistry
{
public:
    // Deletes the value, or with a trailing "\" the key (only without
    // subkeys), and hands back the registry's result code; 2 when missing.
    qint32 delKey();
    // Subkey names (trailing "\") or value names of the key the path names.
    QStringList regEnum();
    // The value as text in a variant, whatever its type.
    QVariant getValue();
    // Writes strStore as type 1, 3 or 4; other types write nothing.
    bool setValue(const QString &strStore, qint32 RegType);

    // The one-argument forms are the assignments.
    QString Key() const { return m_Key; }
    void Key(const QString &k);
    bool autoCreate() const { return m_autoCreate; }
    void autoCreate(bool b) { m_autoCreate = b; }
    // Tests the entry (key or value) and never raises.
    bool KeyExists();
    [[noreturn]] void KeyExists(bool dummy);

private:
    reg::HKEY getRoot(const QString &name);
    reg::HKEY OpenKey(const QString &path);

    QString m_Key;
    bool m_autoCreate = true;
    bool m_KeyExists = false;
};
