/*
 * Helpers for the settings tests. FreshStore gives each test a private config home and reopens the
 * store there. The free functions read, write and probe values through the reg:: calls directly,
 * bypassing clsRegistry, so a test can set up exact stored bytes and types and check what
 * clsRegistry wrote. raised turns a thrown RegError into an optional, so a test can assert the
 * number, source and description.
 */
#pragma once

// Shared by the settings tests: a fresh store per test and raw access to it.

#include "settings/RegistryApi.h"
#include "settings/clsRegistry.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace regtest {

// A private XDG config home with its own store; the connection is reopened there.
class FreshStore
{
public:
    // CloseStore drops any open connection, so the next access opens the store under the new
    // config home. qFatal aborts the whole run if the store path lies anywhere else.
    FreshStore() : xdg_(std::make_unique<testsupport::TempXdg>())
    {
        reg::CloseStore();
        // Never let a test reach the user's own settings.
        if (!reg::StorePath().startsWith(xdg_->configHome()))
            qFatal("test store outside its temporary config home: %s",
                   qPrintable(reg::StorePath()));
    }
    // The destructor body runs before xdg_ is destroyed, so the store is closed while its config
    // home still exists.
    ~FreshStore() { reg::CloseStore(); }
    QString configHome() const { return xdg_->configHome(); }
    QString storeFile() const { return reg::StorePath(); }

private:
    std::unique_ptr<testsupport::TempXdg> xdg_;
};

// found stays false when either the key or the value cannot be read; type and data are then left
// at their defaults.
struct Raw
{
    bool found = false;
    reg::DWORD type = 0;
    QByteArray data;
};

// The value under HKCU\<keyPath>, read past the key class.
inline Raw rawValue(const QString &keyPath, const QString &name,
                    reg::HKEY root = reg::HKEY_CURRENT_USER)
{
    // The value is queried twice: first with no buffer to learn its size, then into data resized
    // to that size. data keeps the bytes as stored, including any terminating NUL.
    Raw r;
    reg::HKEY k{};
    if (reg::RegOpenKeyExA(root, keyPath.toUtf8().constData(), 0, reg::KEY_READ, &k) != 0)
        return r;
    reg::DWORD size = 0;
    if (reg::RegQueryValueExA(k, name.toUtf8().constData(), nullptr, &r.type, nullptr, &size) ==
        0) {
        r.data.resize(size);
        reg::RegQueryValueExA(k, name.toUtf8().constData(), nullptr, &r.type,
                              reinterpret_cast<reg::BYTE *>(r.data.data()), &size);
        r.found = true;
    }
    reg::RegCloseKey(k);
    return r;
}

// Creates the key path if it is missing, with an empty class, and reports true only when the value
// itself was set.
inline bool setRaw(const QString &keyPath, const QString &name, reg::DWORD type,
                   const QByteArray &data, reg::HKEY root = reg::HKEY_CURRENT_USER)
{
    reg::HKEY k{};
    char noClass[1] = {};
    if (reg::RegCreateKeyExA(root, keyPath.toUtf8().constData(), 0, noClass, 0, reg::KEY_ALL_ACCESS,
                             nullptr, &k, nullptr) != 0)
        return false;
    const bool ok = reg::RegSetValueExA(k, name.toUtf8().constData(), 0, type,
                                        reinterpret_cast<const reg::BYTE *>(data.constData()),
                                        reg::DWORD(data.size())) == 0;
    reg::RegCloseKey(k);
    return ok;
}

// Opens for reading only, so the probe never creates a key.
inline bool keyExists(const QString &keyPath, reg::HKEY root = reg::HKEY_CURRENT_USER)
{
    reg::HKEY k{};
    if (reg::RegOpenKeyExA(root, keyPath.toUtf8().constData(), 0, reg::KEY_READ, &k) != 0)
        return false;
    reg::RegCloseKey(k);
    return true;
}

// Returns nullopt when f returns normally. Only RegError is caught; any other exception propagates
// to the test.
template <class F> std::optional<RegError> raised(F f)
{
    try {
        f();
    } catch (const RegError &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace regtest
