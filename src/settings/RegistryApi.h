#pragma once

// The registry routines the settings code calls, with the Win32 names,
// argument order, result codes and size rules. On Linux they run on an
// emulated registry: one SQLite database, $XDG_CONFIG_HOME/lystrand/registry.sqlite,
// holding the six predefined roots with keys and typed values below them. A
// Windows build can map these names onto advapi32 and keep every caller.
//
// Texts passed in and out (key names, value names, REG_SZ data) are bytes in
// the process's "ANSI code page", which on this platform is UTF-8. A key or
// value name that is not valid UTF-8 is refused with ERROR_NO_UNICODE_TRANSLATION
// (it could only be stored by merging it with another name); names are kept
// exactly, a leading U+FEFF included.
//
// Contract kept from the real registry:
// - Names compare case-insensitively over all of Unicode (full case folding)
//   and keep the spelling they were created with.
// - Subkeys enumerate in sorted order (by folded name), values in creation
//   order; overwriting a value keeps its place.
// - Key names longer than 255 characters and value names longer than 16,383
//   are refused with ERROR_INVALID_PARAMETER; a sub-key path starting with
//   "\" gets ERROR_BAD_PATHNAME. One trailing "\" is ignored.
// - RegQueryValueExA: no data buffer -> 0 and the size; a buffer smaller than
//   the data (size 0 included) -> ERROR_MORE_DATA with type and size; data of
//   no bytes -> 0 at once; missing value -> ERROR_FILE_NOT_FOUND.
// - RegDeleteKeyA deletes only a key without subkeys (ERROR_ACCESS_DENIED
//   otherwise, and the key stays).
// - Enumeration ends with ERROR_NO_MORE_ITEMS; a handle whose key was deleted
//   meanwhile (by this or another process) answers ERROR_KEY_DELETED.
// - A failed call clears its outputs: the opened handle becomes 0 (NULL), the
//   type 0 (except with ERROR_MORE_DATA, which reports type and size).
//
// Every call is one SQLite transaction unless a reg::Transaction is open, in
// which case it joins it. The store runs in WAL mode with a busy timeout, so
// two running copies of the program never corrupt it.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace reg {

using LSTATUS = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;

// A key handle: a predefined root or a key opened by RegOpenKeyExA / RegCreateKeyExA.
enum class HKEY : std::uintptr_t {};

inline constexpr HKEY HKEY_CLASSES_ROOT{0x80000000u};
inline constexpr HKEY HKEY_CURRENT_USER{0x80000001u};
inline constexpr HKEY HKEY_LOCAL_MACHINE{0x80000002u};
inline constexpr HKEY HKEY_USERS{0x80000003u};
inline constexpr HKEY HKEY_CURRENT_CONFIG{0x80000005u};
inline constexpr HKEY HKEY_DYN_DATA{0x80000006u};

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_LOCK_VIOLATION = 33;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;
inline constexpr LSTATUS ERROR_NO_UNICODE_TRANSLATION = 1113;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr int kMaxKeyNameChars = 255;
inline constexpr int kMaxValueNameChars = 16383;

struct SECURITY_ATTRIBUTES
{
    DWORD nLength = 0;
    void *lpSecurityDescriptor = nullptr;
    int bInheritHandle = 0;
};

struct FILETIME
{
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

LSTATUS RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      HKEY *phkResult);
LSTATUS RegCreateKeyExA(HKEY hKey, const char *lpSubKey, DWORD Reserved, char *lpClass,
                        DWORD dwOptions, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES *lpSecurityAttributes, HKEY *phkResult,
                        DWORD *lpdwDisposition);
LSTATUS RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType,
                         BYTE *lpData, DWORD *lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, const char *lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE *lpData, DWORD cbData);
LSTATUS RegDeleteKeyA(HKEY hKey, const char *lpSubKey);
LSTATUS RegDeleteValueA(HKEY hKey, const char *lpValueName);
// lpcchName: in, the buffer's size in bytes including the NUL; out, the
// name's length without it. A buffer too small answers ERROR_MORE_DATA.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char *lpName, DWORD *lpcchName, DWORD *lpReserved,
                      char *lpClass, DWORD *lpcchClass, FILETIME *lpftLastWriteTime);
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, char *lpValueName, DWORD *lpcchValueName,
                      DWORD *lpReserved, DWORD *lpType, BYTE *lpData, DWORD *lpcbData);
LSTATUS RegCloseKey(HKEY hKey);

// Wraps the calls made during its lifetime in one SQLite transaction, so that
// a crash or kill in the middle leaves the store as it was before. Nested
// batches become savepoints. Destroyed without commit() it rolls back.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the batch could not be started (store unavailable or busy);
    // the calls then still work, each in its own transaction.
    bool isActive() const { return active_; }
    // Makes the batch's changes permanent; the result code of the commit.
    LSTATUS commit();
    void rollback();

private:
    bool active_ = false;
    int depth_ = 0;
    unsigned generation_ = 0;
};

// The store file in use or to be used ($XDG_CONFIG_HOME/lystrand/registry.sqlite).
QString StorePath();

// Why the store itself refused the last call or batch (not a missing entry or
// a bad name): ERROR_ACCESS_DENIED when it cannot be opened or written,
// ERROR_LOCK_VIOLATION when another program kept it locked past the busy
// timeout, or the code of a failing disk. `why` is the system's reason.
struct StoreFault
{
    LSTATUS code = ERROR_SUCCESS;
    QString why;
};
std::optional<StoreFault> LastStoreFault();
// True the first time a fault with this code is to be reported while the store
// is open, so that one cause makes one message in a run.
bool ClaimFaultReport(LSTATUS code);

// How long a call or batch waits for a lock that another program holds
// before it gives up with ERROR_LOCK_VIOLATION: 10 s unless set.
void SetBusyTimeout(int ms);
int BusyTimeout();
// Told during such a wait: true now and then once a quarter of a second has
// passed, false once when the wait ends.
using BusyNotice = std::function<void(bool waiting)>;
void SetBusyNotice(BusyNotice notice);

// Closes the connection and forgets every open handle; the next call opens
// the store again (under the XDG config home in force then). Tests switch
// config homes through this; the program calls it at exit.
void CloseStore();

} // namespace reg
