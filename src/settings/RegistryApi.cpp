/*
 * Serves A-style registry routines from one SQLite file: keys form a tree in table keys, found by
 * parent and case-folded name, and values live in table vals under their key's row id. Every
 * routine goes through run, which opens the store on first use (ensureOpen), refuses writes to a
 * read-only or unavailable store, and wraps the call in its own transaction, or in a savepoint
 * while a Transaction batch is open. Handles are plain numbers mapped to key row ids in the
 * process-wide Store, which also caches prepared statements and enumeration orders. A lock held by
 * another program is waited for in onBusy, with an optional notice; SQLite failures travel as
 * SqlFail and end as result codes plus a fault the caller can read.
 */
#include "settings/RegistryApi.h"

#include "platform/FileNames.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace reg {

namespace {

using RowId = sqlite3_int64;

// Row ids of the six roots; ordinary keys are numbered after them and, with
// AUTOINCREMENT, never reuse the id of a deleted key (which would make a
// stale handle point at a stranger).
struct RootRow
{
    HKEY hkey;
    RowId id;
    const char *name;
};
// Root handles are matched by value in rootRow. The ids 1 to 6 must match the rows createSchema
// inserts and the count schemaPresent checks, and RegDeleteKeyA refuses any id not above the size
// of this array.
constexpr RootRow kRoots[] = {
    {HKEY_CLASSES_ROOT, 1, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, 2, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, 3, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, 4, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, 5, "HKEY_CURRENT_CONFIG"}, {HKEY_DYN_DATA, 6, "HKEY_DYN_DATA"},
};

// Ten seconds of waiting for another connection's lock; SetBusyTimeout changes the wait through
// Store::busyTimeoutMs.
constexpr int kBusyTimeoutMs = 10000;
// A lock held this long is worth telling the user about; then every so often.
constexpr std::chrono::milliseconds kNoticeAfter{250};
// With onBusy sleeping 10 ms per try, the notice is first called after 250 ms of waiting and then
// about once every 100 ms.
constexpr std::chrono::milliseconds kNoticeEvery{100};

// Raised inside one call when SQLite fails; the call turns it into a result code.
struct SqlFail
{
    int rc;
};

LSTATUS statusOf(int sqliteRc)
{
    // The low byte is the primary result code, so an extended code still lands in its family, for
    // example any extended I/O error maps like SQLITE_IOERR.
    switch (sqliteRc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_LOCK_VIOLATION;
    case SQLITE_FULL:
        return 112; // ERROR_DISK_FULL
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return 1009; // ERROR_BADDB
    case SQLITE_IOERR:
        return 1016; // ERROR_REGISTRY_IO_FAILED
    case SQLITE_NOMEM:
        return 14; // ERROR_OUTOFMEMORY
    default:
        return ERROR_ACCESS_DENIED; // read-only, permission, cannot open
    }
}

// The access asked for at open time; resolve checks each call's required bits against it.
struct OpenHandle
{
    RowId keyId;
    REGSAM access;
};

// Names of a key's subkeys or values in enumeration order, kept between the
// calls of one enumeration so that listing n entries costs O(n), not O(n^2).
struct EnumCache
{
    // The cached ids are reused only while key, kind, this process's write count and SQLite's
    // data_version all match; data_version changes when another connection commits.
    RowId keyId = 0;
    bool values = false;
    quint64 localSeq = 0;
    qint64 dataVersion = -1;
    std::vector<RowId> ids;
};

// The single process-wide state, reached only through store(); keeping it in one place lets
// CloseStore reset all of it.
struct Store
{
    // Null until ensureOpen succeeds and again after closeDb.
    sqlite3 *db = nullptr;
    bool unavailable = false; // opening failed; calls answer ERROR_ACCESS_DENIED
    bool readOnly = false;
    bool needSchema = false;         // another program held the lock while the store was new
    QString why;                     // why the store cannot be opened or written, for the user
    std::optional<StoreFault> fault; // of the last call or batch
    QSet<LSTATUS> reported;          // faults already shown in this run
    // Waiting for another program's lock.
    int busyTimeoutMs = kBusyTimeoutMs;
    // Called with true while a wait goes on and with false by endWait once it is over.
    BusyNotice notice;
    // waitStart is set on the first busy callback of each wait; lastNotice is reset to the epoch
    // so that the first notice is not held back by kNoticeEvery.
    std::chrono::steady_clock::time_point waitStart, lastNotice;
    bool noticeOn = false;
    // The lock outlasted a whole wait: single writes give up at once until a
    // write goes through, so that a program holding it for minutes costs one
    // wait, not one per write (each holds the window). A batch (the save at
    // exit) still waits in full.
    bool lockOutlasted = false;
    // Set by Transaction around its BEGIN and COMMIT so that onBusy waits the full timeout even
    // while lockOutlasted is set.
    bool waitInFull = false;
    // Bumped by CloseStore; a Transaction begun under an older generation does nothing when it
    // ends.
    unsigned generation = 1;
    // Keyed by the address of the SQL text, not its contents, so Sql must be given texts that
    // outlive the cache, as the string literals here do.
    std::unordered_map<const char *, sqlite3_stmt *> stmts;
    std::unordered_map<std::uintptr_t, OpenHandle> handles;
    std::unordered_map<std::uintptr_t, EnumCache> enums;
    // Each new handle is 4 above the last (0x1000, 0x1004, ...), and closed numbers are never
    // handed out again.
    std::uintptr_t nextHandle = 0x1000;
    // Open Transaction batches; at 0 each call begins and ends its own transaction.
    int txDepth = 0;
    quint64 localSeq = 0; // counts this process's writes, for the enumeration cache
};

Store &store()
{
    static Store s;
    return s;
}

// Records the code and reason as the fault of the current call and returns the code, so callers
// can write return setFault(...).
LSTATUS setFault(LSTATUS code, const QString &why)
{
    store().fault = StoreFault{code, why};
    return code;
}

// The system's reason why the store at path cannot be written, or empty when
// the file system does not object.
QString unwritableReason(const QString &path)
{
    // The folder is everything before the last '/'.
    const QByteArray file = platform::EncodeFileName(path);
    const QByteArray dir = platform::EncodeFileName(path.left(path.lastIndexOf(u'/')));
    struct stat sb;
    // Checked in order: the store path is a folder, the folder is missing or not a folder, the
    // folder is not writable, the file exists but is not writable. ENOENT for the file raises
    // nothing, since it would simply be created.
    if (::stat(file.constData(), &sb) == 0 && S_ISDIR(sb.st_mode))
        return qt_error_string(EISDIR);
    if (::stat(dir.constData(), &sb) != 0)
        return qt_error_string(errno);
    if (!S_ISDIR(sb.st_mode))
        return qt_error_string(ENOTDIR);
    if (::access(dir.constData(), W_OK) != 0)
        return qt_error_string(errno);
    if (::access(file.constData(), W_OK) != 0 && errno != ENOENT)
        return qt_error_string(errno);
    return QString();
}

QString sqliteReason(int rc)
{
    // Busy or locked gets a fixed text; a read-only refusal asks the file system for a more
    // precise reason first, falling back to SQLite's own text.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("it is in use by another program");
    if ((rc & 0xff) == SQLITE_READONLY) {
        const QString why = unwritableReason(StorePath());
        if (!why.isEmpty())
            return why;
    }
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// Waits for a lock another connection holds, in short sleeps, telling the
// notice now and then; gives up after the busy timeout.
int onBusy(void *, int count)
{
    Store &s = store();
    const auto now = std::chrono::steady_clock::now();
    // SQLite passes count 0 on the first retry of each new wait, so that is where the wait's start
    // is taken.
    if (count == 0) {
        // While an earlier wait ran out, a single call outside any batch gives up at once, which
        // SQLite reports as SQLITE_BUSY.
        if (s.lockOutlasted && !s.waitInFull && s.txDepth == 0)
            return 0;
        s.waitStart = now;
        s.lastNotice = {};
    }
    const auto waited = now - s.waitStart;
    // Measured by the clock rather than by count, because a sleep may last longer than its 10 ms.
    if (waited >= std::chrono::milliseconds(s.busyTimeoutMs)) {
        s.lockOutlasted = true;
        return 0;
    }
    if (s.notice && waited >= kNoticeAfter && now - s.lastNotice >= kNoticeEvery) {
        s.lastNotice = now;
        s.noticeOn = true;
        s.notice(true);
    }
    sqlite3_sleep(10);
    // Returning 1 makes SQLite try the lock again.
    return 1;
}

void endWait()
{
    Store &s = store();
    // Only a notice that was told true is told false, so calls that never waited cost nothing
    // here.
    if (!s.noticeOn)
        return;
    s.noticeOn = false;
    if (s.notice)
        s.notice(false);
}

// A cached prepared statement; reset when the helper goes out of scope.
class Sql
{
public:
    // Prepared on the first use of a text and cached; a failed prepare throws before anything is
    // cached.
    explicit Sql(const char *text)
    {
        Store &s = store();
        auto it = s.stmts.find(text);
        if (it != s.stmts.end()) {
            st_ = it->second;
        } else {
            const int rc =
                sqlite3_prepare_v3(s.db, text, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
            if (rc != SQLITE_OK)
                throw SqlFail{rc};
            s.stmts.emplace(text, st_);
        }
    }
    // Resetting lets the cached statement be used again and ends its hold on the database;
    // clearing the bindings keeps an old value out of the next use. As all Sql objects for one
    // text share a statement, no two may be alive for the same text at once.
    ~Sql()
    {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    Sql(const Sql &) = delete;
    Sql &operator=(const Sql &) = delete;

    Sql &bind(int i, qint64 v)
    {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since u is gone when bind returns.
    Sql &bind(int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        check(sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Sql &bindBlob(int i, const void *data, int size)
    {
        // A zero-length blob, never NULL: the column is NOT NULL.
        static const char empty = 0;
        check(sqlite3_bind_blob(st_, i, size ? data : &empty, size, SQLITE_TRANSIENT));
        return *this;
    }
    // True while rows come; false when done.
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Any other code, such as SQLITE_BUSY or a constraint failure, ends the call through run's
        // handler.
        throw SqlFail{rc};
    }
    qint64 i64(int col) const { return sqlite3_column_int64(st_, col); }
    QString text(int col) const
    {
        // The text is fetched before its byte count, the order SQLite needs for the count to match
        // that text.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st_, col)),
                                 sqlite3_column_bytes(st_, col));
    }
    QByteArray utf8(int col) const
    {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st_, col)),
                          sqlite3_column_bytes(st_, col));
    }
    QByteArray blob(int col) const
    {
        const void *p = sqlite3_column_blob(st_, col);
        const int n = sqlite3_column_bytes(st_, col);
        // SQLite gives a null pointer for a zero-length blob, which becomes an empty array.
        return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
    }

private:
    static void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw SqlFail{rc};
    }
    sqlite3_stmt *st_ = nullptr;
};

void exec(const char *sql)
{
    Sql q(sql);
    while (q.step()) {
    }
}

void finalizeAll(Store &s)
{
    for (auto &[text, st] : s.stmts)
        sqlite3_finalize(st);
    s.stmts.clear();
}

void closeDb(Store &s)
{
    // Every cached statement is finalized before the connection closes.
    finalizeAll(s);
    if (s.db)
        sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// --- Opening, damage and quarantine -----------------------------------------

enum class OpenResult { Ok, Damaged, Unavailable };

// Returns Damaged when SQLite reports a file that is no database or is corrupt, at open or in the
// checks after it, and Unavailable for any other failure; on Ok the connection is left in s.db.
OpenResult openAt(Store &s, const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    QByteArray name = QFile::encodeName(path);
    if (flags & SQLITE_OPEN_READONLY) {
        // A WAL store in a folder nobody can write: its index file cannot be
        // made, so read the file as it stands (no writer can change it either).
        name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, and it has to be closed.
        sqlite3_close_v2(db);
        return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT
                   ? OpenResult::Damaged
                   : OpenResult::Unavailable;
    }
    s.db = db;
    sqlite3_busy_handler(db, onBusy, nullptr);
    // Extended codes stay off; the 0xff masks elsewhere still cope with any extended code.
    sqlite3_extended_result_codes(db, 0);
    try {
        if (!(flags & SQLITE_OPEN_READONLY)) {
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=FULL");
        }
        // quick_check yields a single row "ok" for a sound file; anything else is treated as
        // corruption so that the file ends up set aside.
        Sql check("PRAGMA quick_check");
        if (!check.step() || check.text(0) != QLatin1String("ok"))
            throw SqlFail{SQLITE_CORRUPT};
    } catch (const SqlFail &f) {
        // closeDb also sets s.db back to null, so the Store does not keep a closed connection.
        closeDb(s);
        const int base = f.rc & 0xff;
        return base == SQLITE_NOTADB || base == SQLITE_CORRUPT ? OpenResult::Damaged
                                                               : OpenResult::Unavailable;
    }
    return OpenResult::Ok;
}

int createSchema()
{
    try {
        // BEGIN IMMEDIATE takes the write lock at the start, so a busy store fails here before
        // anything is made. IF NOT EXISTS and INSERT OR IGNORE let this run over a store another
        // program has partly or fully made.
        exec("BEGIN IMMEDIATE");
        exec("CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL)");
        exec("CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, fold)");
        exec("CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL,"
             " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL,"
             " data BLOB NOT NULL)");
        exec("CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key_id, fold)");
        for (const RootRow &r : kRoots) {
            // Roots have parent 0, which no key has as its id; fold is the case-folded name used
            // by the unique index for case-blind lookups.
            Sql q("INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(?1, 0, ?2, ?3)");
            const QString name = QString::fromLatin1(r.name);
            q.bind(1, r.id).bind(2, name).bind(3, name.toCaseFolded());
            q.step();
        }
        exec("COMMIT");
        endWait();
        return SQLITE_OK;
    } catch (const SqlFail &f) {
        endWait();
        // Run through sqlite3_exec so that a failing rollback cannot throw out of the handler; its
        // result is ignored.
        sqlite3_exec(store().db, "ROLLBACK", nullptr, nullptr, nullptr);
        return f.rc;
    }
}

// True only when all six root rows exist; a store without the keys table fails to prepare and so
// counts as having no schema.
bool schemaPresent()
{
    try {
        Sql q("SELECT count(*) FROM keys WHERE id BETWEEN 1 AND 6");
        return q.step() && q.i64(0) == 6;
    } catch (const SqlFail &) {
        return false;
    }
}

QString asideName(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    // The first name free both as a file and with "-wal" appended is taken: the timestamped base,
    // then base-2, base-3 and so on.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + "-wal"); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Moves a damaged store (with its write-ahead log) out of the way; the index
// file -shm is rebuilt by SQLite and is simply removed.
bool setAside(const QString &path, QString *aside, QString *why)
{
    *aside = asideName(path);
    QFile f(path);
    // When the main file cannot be renamed nothing has moved and the caller gets the reason; a
    // failure to move the -wal file is not reported.
    if (!f.rename(*aside)) {
        *why = f.errorString();
        return false;
    }
    if (QFileInfo::exists(path + "-wal"))
        QFile::rename(path + "-wal", *aside + "-wal");
    QFile::remove(path + "-shm");
    return true;
}

bool ensureOpen()
{
    Store &s = store();
    // Opened at most once; unavailable stays set until CloseStore, so later calls fail at once
    // without retrying.
    if (s.db)
        return true;
    if (s.unavailable)
        return false;

    const QString path = StorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int rw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

    OpenResult r = OpenResult::Unavailable;
    const QFileInfo fi(path);
    // A file that exists but cannot be read is handled like a damaged one and set aside.
    if (fi.exists() && !fi.isReadable())
        r = OpenResult::Damaged;
    else
        r = openAt(s, path, rw);

    if (r == OpenResult::Damaged) {
        QString aside, why;
        if (setAside(path, &aside, &why)) {
            platform::MsgBox(
                QStringLiteral("The settings store \"%1\" could not be read. It has been kept as "
                               "\"%2\", and Lystrand starts with its default settings.")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)),
                platform::MsgIcon::Critical);
            // The path is free now, so this creates a new, empty store.
            r = openAt(s, path, rw);
        } else {
            platform::MsgBox(
                QStringLiteral("The settings store \"%1\" could not be read, nor set aside (%2). "
                               "Lystrand starts with its default settings and cannot save them.")
                    .arg(QDir::toNativeSeparators(path), why),
                platform::MsgIcon::Critical);
            s.unavailable = true;
            return false;
        }
    }
    s.needSchema = false;
    s.readOnly = false;
    // A store that can be read but not written: its settings are used, and
    // each write is refused with the system's reason.
    const auto readOnly = [&] {
        s.readOnly = true;
        s.why = unwritableReason(path);
        return true;
    };
    const auto reopenReadOnly = [&] {
        r = openAt(s, path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        if (r == OpenResult::Ok && schemaPresent())
            return true;
        closeDb(s);
        r = OpenResult::Unavailable;
        return false;
    };
    // A connection that opened read-only on a store that already has its schema goes straight into
    // read-only use.
    if (r == OpenResult::Ok && sqlite3_db_readonly(s.db, "main") == 1 && schemaPresent())
        return readOnly();
    int schemaRc = SQLITE_OK;
    if (r == OpenResult::Ok && !schemaPresent())
        schemaRc = createSchema();
    // Busy is told apart from other schema failures by its primary code.
    if (r == OpenResult::Ok && (schemaRc & 0xff) == SQLITE_BUSY) {
        // Another program holds the lock, maybe making this very store: that
        // makes it busy, not read-only. The schema is made when a write comes.
        s.needSchema = true;
        return true;
    }
    // Any other failure to make the schema, such as a refused write, closes the connection and
    // tries to read the file as it stands.
    if (r == OpenResult::Ok && schemaRc != SQLITE_OK) {
        // A store in a folder that cannot be written: read what is there.
        closeDb(s);
        if (reopenReadOnly())
            return readOnly();
    } else if (r == OpenResult::Unavailable && fi.exists()) {
        if (reopenReadOnly())
            return readOnly();
    }
    // Whatever did not end with an open connection leaves the store unavailable, with the file
    // system's reason for the user.
    if (r != OpenResult::Ok) {
        s.unavailable = true;
        s.why = unwritableReason(path);
        return false;
    }
    return true;
}

// The store as it refuses this call, or success.
LSTATUS storeRefusal(bool write)
{
    Store &s = store();
    if (!ensureOpen() || (write && s.readOnly))
        return setFault(ERROR_ACCESS_DENIED, s.why.isEmpty()
                                                 ? QStringLiteral("it cannot be opened for writing")
                                                 : s.why);
    if (s.needSchema) {
        if (schemaPresent()) {
            s.needSchema = false;
        } else if (write) {
            const int rc = createSchema();
            if (rc != SQLITE_OK)
                return setFault(statusOf(rc), sqliteReason(rc));
            s.needSchema = false;
        }
    }
    return ERROR_SUCCESS;
}

// --- One call = one transaction ---------------------------------------------

enum class Mode { Read, Write };

template <class Body> LSTATUS run(Mode mode, Body body)
{
    Store &s = store();
    // Cleared on every call, so LastStoreFault describes only the latest call.
    s.fault.reset();
    if (const LSTATUS r = storeRefusal(mode == Mode::Write))
        return r;
    // needSchema can still be set here only for a read, because a write has either made the schema
    // or already returned.
    if (s.needSchema) // a read before the store has any key: nothing is there
        return ERROR_FILE_NOT_FOUND;
    const bool nested = s.txDepth > 0;
    try {
        if (nested)
            exec("SAVEPOINT call");
        else
            exec(mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
        endWait();
    } catch (const SqlFail &f) {
        endWait();
        return setFault(statusOf(f.rc), sqliteReason(f.rc));
    }
    LSTATUS result;
    try {
        result = body();
        // Only successful writes advance localSeq, which makes every enumeration cache rebuild.
        if (mode == Mode::Write && result == ERROR_SUCCESS)
            ++s.localSeq;
        if (nested) {
            // Inside a batch a failed call undoes just its own savepoint and leaves the batch's
            // earlier work in place.
            if (result != ERROR_SUCCESS)
                exec("ROLLBACK TO call");
            exec("RELEASE call");
        } else {
            // A failed result undoes the whole call, so a call failing partway, for example while
            // creating a path, leaves nothing behind.
            exec(result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK");
            if (mode == Mode::Write)
                s.lockOutlasted = false;
        }
    } catch (const SqlFail &f) {
        // The body's Sql objects were reset during unwinding; the cleanup uses sqlite3_exec so
        // that a second failure cannot throw.
        if (nested) {
            sqlite3_exec(s.db, "ROLLBACK TO call", nullptr, nullptr, nullptr);
            sqlite3_exec(s.db, "RELEASE call", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        endWait();
        result = setFault(statusOf(f.rc), sqliteReason(f.rc));
    }
    return result;
}

// --- Keys, names and handles ------------------------------------------------

RowId rootRow(HKEY h)
{
    for (const RootRow &r : kRoots)
        if (r.hkey == h)
            return r.id;
    // 0 means no root; row ids start at 1, so 0 never names a key.
    return 0;
}

bool keyAlive(RowId id)
{
    Sql q("SELECT 1 FROM keys WHERE id = ?1");
    q.bind(1, id);
    return q.step();
}

// The key behind a handle, checked for the access the call needs.
LSTATUS resolve(HKEY h, REGSAM need, RowId *id)
{
    // Roots resolve without any access check or lookup.
    if (const RowId root = rootRow(h)) {
        *id = root;
        return ERROR_SUCCESS;
    }
    const auto it = store().handles.find(static_cast<std::uintptr_t>(h));
    if (it == store().handles.end())
        return ERROR_INVALID_HANDLE;
    // A need of 0 passes for any handle, whatever access it was opened with.
    if ((it->second.access & need) != need)
        return ERROR_ACCESS_DENIED;
    // A handle outlives its key; because ids are never reused, a deleted key is reported, not
    // mistaken for a newer key.
    if (!keyAlive(it->second.keyId))
        return ERROR_KEY_DELETED;
    *id = it->second.keyId;
    return ERROR_SUCCESS;
}

// The handle stays valid until RegCloseKey or CloseStore drops it.
HKEY newHandle(RowId id, REGSAM access)
{
    Store &s = store();
    const std::uintptr_t h = s.nextHandle;
    s.nextHandle += 4;
    s.handles.emplace(h, OpenHandle{id, access});
    return static_cast<HKEY>(h);
}

// A name as the caller passed it: valid UTF-8, decoded exactly (a leading
// U+FEFF is part of the name, not a byte order mark to drop).
LSTATUS decodeName(const char *p, QString *out)
{
    // The view ends at the first NUL; invalid UTF-8 is refused rather than replaced.
    const QByteArrayView bytes(p);
    if (!bytes.isValidUtf8())
        return ERROR_NO_UNICODE_TRANSLATION;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    *out = utf8.decode(bytes);
    return ERROR_SUCCESS;
}

// Splits a sub-key path into its names. One trailing "\" is allowed; a
// leading one or an empty name between two is a bad path.
LSTATUS splitPath(const char *subKey, QStringList *names)
{
    // A null or empty path gives no names, which means the key itself. For example "a\b\" gives a
    // and b, "\a" is a bad path, and "a\\b" holds an empty name and is bad too.
    names->clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    QString path;
    if (const LSTATUS r = decodeName(subKey, &path))
        return r;
    if (path.startsWith(QLatin1Char('\\')))
        return ERROR_BAD_PATHNAME;
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    *names = path.split(QLatin1Char('\\'));
    for (const QString &n : *names) {
        if (n.isEmpty())
            return ERROR_BAD_PATHNAME;
        // The limit counts UTF-16 units of the decoded name.
        if (n.size() > kMaxKeyNameChars)
            return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

// Returns 0 when the parent has no child of that name, compared case-blind through the folded
// form.
RowId findChild(RowId parent, const QString &name)
{
    Sql q("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
    q.bind(1, parent).bind(2, name.toCaseFolded());
    return q.step() ? q.i64(0) : 0;
}

RowId findPath(RowId from, const QStringList &names)
{
    // With no names the starting key itself is returned.
    RowId id = from;
    for (const QString &n : names) {
        id = findChild(id, n);
        if (!id)
            return 0;
    }
    return id;
}

bool hasSubkeys(RowId id)
{
    Sql q("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    q.bind(1, id);
    return q.step();
}

LSTATUS valueName(const char *p, QString *name)
{
    name->clear();
    // A null name means the empty name.
    return p ? decodeName(p, name) : ERROR_SUCCESS;
}

struct Value
{
    RowId id = 0;
    DWORD type = REG_NONE;
    QByteArray data;
};

bool findValue(RowId key, const QString &name, Value *v)
{
    Sql q("SELECT id, type, data FROM vals WHERE key_id = ?1 AND fold = ?2");
    q.bind(1, key).bind(2, name.toCaseFolded());
    if (!q.step())
        return false;
    v->id = q.i64(0);
    v->type = DWORD(q.i64(1));
    v->data = q.blob(2);
    return true;
}

// Copies a name into an A-style buffer: *cch is the buffer size on entry,
// the name's length without its NUL on success.
LSTATUS copyName(const QByteArray &name, char *buf, DWORD *cch)
{
    if (!buf || !cch)
        return ERROR_INVALID_PARAMETER;
    // Room for the NUL is needed: for a 5-byte name a size of 5 gives ERROR_MORE_DATA with *cch
    // untouched, a size of 6 copies it and sets *cch to 5. Lengths are UTF-8 bytes.
    if (DWORD(name.size()) + 1 > *cch)
        return ERROR_MORE_DATA;
    std::memcpy(buf, name.constData(), size_t(name.size()));
    buf[name.size()] = '\0';
    *cch = DWORD(name.size());
    return ERROR_SUCCESS;
}

LSTATUS copyData(const QByteArray &data, BYTE *buf, DWORD *cb)
{
    // A null size is allowed only together with a null buffer.
    if (!cb)
        return buf ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD have = *cb;
    *cb = DWORD(data.size());
    // With no buffer this is a size query: *cb now holds the data's size.
    if (!buf)
        return ERROR_SUCCESS;
    // *cb already holds the size needed, for example 10 after a call with 4 for a 10-byte value.
    if (have < DWORD(data.size()))
        return ERROR_MORE_DATA;
    if (!data.isEmpty())
        std::memcpy(buf, data.constData(), size_t(data.size()));
    return ERROR_SUCCESS;
}

qint64 dataVersion()
{
    Sql q("PRAGMA data_version");
    return q.step() ? q.i64(0) : -1;
}

// One cache per handle. Values come in row order, which is insertion order since an overwrite
// keeps the row; subkeys come by folded name, with the id breaking ties. The returned vector is
// valid until the next enumIds call for the same handle or until the handle is closed.
const std::vector<RowId> &enumIds(HKEY h, RowId key, bool values)
{
    Store &s = store();
    EnumCache &c = s.enums[static_cast<std::uintptr_t>(h)];
    const qint64 version = dataVersion();
    if (c.keyId == key && c.values == values && c.localSeq == s.localSeq &&
        c.dataVersion == version)
        return c.ids;
    c.keyId = key;
    c.values = values;
    c.localSeq = s.localSeq;
    c.dataVersion = version;
    c.ids.clear();
    if (values) {
        Sql q("SELECT id FROM vals WHERE key_id = ?1 ORDER BY id");
        q.bind(1, key);
        while (q.step())
            c.ids.push_back(q.i64(0));
    } else {
        Sql q("SELECT id FROM keys WHERE parent = ?1 ORDER BY fold, id");
        q.bind(1, key);
        while (q.step())
            c.ids.push_back(q.i64(0));
    }
    return c.ids;
}

} // namespace

// --- The routines -------------------------------------------------------------

LSTATUS RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD, REGSAM samDesired, HKEY *phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // Opening checks no access on the parent; samDesired is kept on the new handle and checked by
    // later calls.
    const LSTATUS rc = run(Mode::Read, [&]() -> LSTATUS {
        RowId parent = 0;
        if (const LSTATUS r = resolve(hKey, 0, &parent))
            return r;
        QStringList names;
        if (const LSTATUS r = splitPath(lpSubKey, &names))
            return r;
        const RowId id = findPath(parent, names);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
        *phkResult = newHandle(id, samDesired);
        return ERROR_SUCCESS;
    });
    // On any failure the caller's handle is zeroed.
    if (rc != ERROR_SUCCESS)
        *phkResult = HKEY{};
    return rc;
}

LSTATUS RegCreateKeyExA(HKEY hKey, const char *lpSubKey, DWORD, char *, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES *, HKEY *phkResult, DWORD *lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    if (!lpSubKey) {
        *phkResult = HKEY{};
        return ERROR_INVALID_PARAMETER;
    }
    const LSTATUS rc = run(Mode::Write, [&]() -> LSTATUS {
        RowId id = 0;
        if (const LSTATUS r = resolve(hKey, KEY_CREATE_SUB_KEY, &id))
            return r;
        QStringList names;
        if (const LSTATUS r = splitPath(lpSubKey, &names))
            return r;
        DWORD disposition = REG_OPENED_EXISTING_KEY;
        // Existing names are followed and missing ones are inserted below them, so for "a\b" with
        // a present only b is made and the disposition is REG_CREATED_NEW_KEY; with no names the
        // handle's own key is opened again.
        for (const QString &n : names) {
            const RowId child = findChild(id, n);
            if (child) {
                id = child;
                continue;
            }
            Sql q("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
            q.bind(1, id).bind(2, n).bind(3, n.toCaseFolded());
            q.step();
            // The id AUTOINCREMENT just gave the new key becomes the parent of the next name.
            id = sqlite3_last_insert_rowid(store().db);
            disposition = REG_CREATED_NEW_KEY;
        }
        *phkResult = newHandle(id, samDesired);
        if (lpdwDisposition)
            *lpdwDisposition = disposition;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        *phkResult = HKEY{};
    return rc;
}

LSTATUS RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType,
                         BYTE *lpData, DWORD *lpcbData)
{
    LSTATUS rc = ERROR_INVALID_PARAMETER;
    // Reserved must be null, and a data buffer needs a size.
    if (!lpReserved && (!lpData || lpcbData))
        rc = run(Mode::Read, [&]() -> LSTATUS {
            RowId key = 0;
            if (const LSTATUS r = resolve(hKey, KEY_QUERY_VALUE, &key))
                return r;
            QString name;
            if (const LSTATUS r = valueName(lpValueName, &name))
                return r;
            Value v;
            if (!findValue(key, name, &v))
                return ERROR_FILE_NOT_FOUND;
            if (lpType)
                *lpType = v.type;
            return copyData(v.data, lpData, lpcbData);
        });
    // The type is kept on ERROR_MORE_DATA, so a caller can size a buffer and ask again.
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA && lpType)
        *lpType = REG_NONE;
    return rc;
}

LSTATUS RegSetValueExA(HKEY hKey, const char *lpValueName, DWORD, DWORD dwType, const BYTE *lpData,
                       DWORD cbData)
{
    if (!lpData && cbData > 0)
        return ERROR_INVALID_PARAMETER;
    QString name;
    // The name is decoded and length-checked before any transaction begins.
    if (const LSTATUS r = valueName(lpValueName, &name))
        return r;
    if (name.size() > kMaxValueNameChars)
        return ERROR_INVALID_PARAMETER;
    return run(Mode::Write, [&]() -> LSTATUS {
        RowId key = 0;
        if (const LSTATUS r = resolve(hKey, KEY_SET_VALUE, &key))
            return r;
        // An overwrite keeps the row, and with it the value's place and first spelling.
        Sql q("INSERT INTO vals(key_id, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
              " ON CONFLICT(key_id, fold) DO UPDATE SET type = excluded.type,"
              " data = excluded.data");
        q.bind(1, key).bind(2, name).bind(3, name.toCaseFolded()).bind(4, qint64(dwType));
        q.bindBlob(5, lpData, int(cbData));
        q.step();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKeyA(HKEY hKey, const char *lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return run(Mode::Write, [&]() -> LSTATUS {
        RowId parent = 0;
        if (const LSTATUS r = resolve(hKey, 0, &parent))
            return r;
        QStringList names;
        if (const LSTATUS r = splitPath(lpSubKey, &names))
            return r;
        const RowId id = findPath(parent, names);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
        // Roots (ids up to the size of kRoots) and keys that still have subkeys cannot be deleted.
        // An empty path names the handle's own key, which can therefore delete itself.
        if (id <= RowId(std::size(kRoots)) || hasSubkeys(id))
            return ERROR_ACCESS_DENIED;
        // Values go first, then the key; open handles to it then get ERROR_KEY_DELETED.
        Sql dv("DELETE FROM vals WHERE key_id = ?1");
        dv.bind(1, id);
        dv.step();
        Sql dk("DELETE FROM keys WHERE id = ?1");
        dk.bind(1, id);
        dk.step();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueA(HKEY hKey, const char *lpValueName)
{
    return run(Mode::Write, [&]() -> LSTATUS {
        RowId key = 0;
        if (const LSTATUS r = resolve(hKey, KEY_SET_VALUE, &key))
            return r;
        QString name;
        if (const LSTATUS r = valueName(lpValueName, &name))
            return r;
        Sql q("DELETE FROM vals WHERE key_id = ?1 AND fold = ?2");
        q.bind(1, key).bind(2, name.toCaseFolded());
        q.step();
        // sqlite3_changes counts rows changed by the last statement, so 0 means no value had that
        // name.
        return sqlite3_changes(store().db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char *lpName, DWORD *lpcchName, DWORD *lpReserved,
                      char *lpClass, DWORD *lpcchClass, FILETIME *lpftLastWriteTime)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    return run(Mode::Read, [&]() -> LSTATUS {
        RowId key = 0;
        if (const LSTATUS r = resolve(hKey, KEY_ENUMERATE_SUB_KEYS, &key))
            return r;
        const std::vector<RowId> &ids = enumIds(hKey, key, false);
        // The index points into the order cached for this handle, so successive indices see one
        // stable list while nothing is written.
        if (dwIndex >= ids.size())
            return ERROR_NO_MORE_ITEMS;
        Sql q("SELECT name FROM keys WHERE id = ?1");
        q.bind(1, ids[dwIndex]);
        if (!q.step())
            return ERROR_NO_MORE_ITEMS;
        if (const LSTATUS r = copyName(q.utf8(0), lpName, lpcchName))
            return r;
        // Keys have no class or write time here: the class comes back empty and the time zero.
        if (lpClass && lpcchClass && *lpcchClass > 0)
            lpClass[0] = '\0';
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = FILETIME{};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, char *lpValueName, DWORD *lpcchValueName,
                      DWORD *lpReserved, DWORD *lpType, BYTE *lpData, DWORD *lpcbData)
{
    LSTATUS rc = ERROR_INVALID_PARAMETER;
    if (!lpReserved && (!lpData || lpcbData))
        rc = run(Mode::Read, [&]() -> LSTATUS {
            RowId key = 0;
            if (const LSTATUS r = resolve(hKey, KEY_QUERY_VALUE, &key))
                return r;
            const std::vector<RowId> &ids = enumIds(hKey, key, true);
            if (dwIndex >= ids.size())
                return ERROR_NO_MORE_ITEMS;
            Sql q("SELECT name, type, data FROM vals WHERE id = ?1");
            q.bind(1, ids[dwIndex]);
            if (!q.step())
                return ERROR_NO_MORE_ITEMS;
            if (const LSTATUS r = copyName(q.utf8(0), lpValueName, lpcchValueName))
                return r;
            if (lpType)
                *lpType = DWORD(q.i64(1));
            return copyData(q.blob(2), lpData, lpcbData);
        });
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA && lpType)
        *lpType = REG_NONE;
    return rc;
}

LSTATUS RegCloseKey(HKEY hKey)
{
    // Roots need no close, and closing one always succeeds.
    if (rootRow(hKey))
        return ERROR_SUCCESS;
    Store &s = store();
    const auto key = static_cast<std::uintptr_t>(hKey);
    // The enumeration cache goes with the handle; this touches no database, so it works while the
    // store is closed.
    s.enums.erase(key);
    return s.handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// --- Batches -------------------------------------------------------------------

Transaction::Transaction()
{
    Store &s = store();
    s.fault.reset();
    // A refused batch stays inactive, leaving the refusal in LastStoreFault; its commit and
    // rollback then do nothing.
    if (storeRefusal(true) != ERROR_SUCCESS)
        return;
    // The outermost batch takes the write lock; nested ones are savepoints named by depth, batch1,
    // batch2 and so on.
    const QByteArray sql = s.txDepth == 0 ? QByteArray("BEGIN IMMEDIATE")
                                          : "SAVEPOINT batch" + QByteArray::number(s.txDepth);
    s.waitInFull = true;
    const int rc = sqlite3_exec(s.db, sql.constData(), nullptr, nullptr, nullptr);
    s.waitInFull = false;
    endWait();
    if (rc != SQLITE_OK) {
        setFault(statusOf(rc), sqliteReason(rc));
        return;
    }
    // depth_ is the depth including this batch, so the outermost has 1.
    depth_ = ++s.txDepth;
    generation_ = s.generation;
    active_ = true;
}

Transaction::~Transaction()
{
    rollback();
}

LSTATUS Transaction::commit()
{
    if (!active_)
        return ERROR_SUCCESS;
    active_ = false;
    Store &s = store();
    // A store closed or reopened since the batch began refuses it instead of touching a different
    // transaction.
    if (generation_ != s.generation || !s.db)
        return ERROR_ACCESS_DENIED;
    --s.txDepth;
    // Batches must end innermost first: depth 2 releases batch1, the savepoint made when txDepth
    // was 1.
    const QByteArray sql =
        depth_ == 1 ? QByteArray("COMMIT") : "RELEASE batch" + QByteArray::number(depth_ - 1);
    s.fault.reset();
    s.waitInFull = true;
    const int rc = sqlite3_exec(s.db, sql.constData(), nullptr, nullptr, nullptr);
    s.waitInFull = false;
    endWait();
    // A failed outer COMMIT is rolled back so that no transaction stays open.
    if (rc != SQLITE_OK && depth_ == 1)
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && depth_ == 1)
        s.lockOutlasted = false;
    // Bumped whether or not the commit worked, so every enumeration cache is rebuilt.
    ++s.localSeq;
    return rc == SQLITE_OK ? ERROR_SUCCESS : setFault(statusOf(rc), sqliteReason(rc));
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    Store &s = store();
    if (generation_ != s.generation || !s.db)
        return;
    --s.txDepth;
    if (depth_ == 1) {
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray n = QByteArray::number(depth_ - 1);
        // ROLLBACK TO undoes the savepoint's work and RELEASE then removes the savepoint itself.
        sqlite3_exec(s.db, ("ROLLBACK TO batch" + n).constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(s.db, ("RELEASE batch" + n).constData(), nullptr, nullptr, nullptr);
    }
    ++s.localSeq;
}

QString StorePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without a configuration folder the store goes under ~/.config.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/lystrand/registry.sqlite");
}

std::optional<StoreFault> LastStoreFault()
{
    return store().fault;
}

bool ClaimFaultReport(LSTATUS code)
{
    Store &s = store();
    // True only the first time a code is claimed in a run, so each kind of fault is shown once
    // until CloseStore clears the set.
    if (s.reported.contains(code))
        return false;
    s.reported.insert(code);
    return true;
}

void SetBusyTimeout(int ms)
{
    // Applies from the next wait on, including a batch's full wait.
    store().busyTimeoutMs = ms;
}

int BusyTimeout()
{
    return store().busyTimeoutMs;
}

void SetBusyNotice(BusyNotice notice)
{
    store().notice = std::move(notice);
}

void CloseStore()
{
    Store &s = store();
    // An open batch is rolled back before closing; the generation bump below makes any live
    // Transaction do nothing when it ends.
    if (s.db && s.txDepth > 0)
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    closeDb(s);
    s.unavailable = false;
    s.readOnly = false;
    s.needSchema = false;
    s.why.clear();
    s.fault.reset();
    s.reported.clear();
    s.lockOutlasted = false;
    // Every handle is dropped, so old handles now get ERROR_INVALID_HANDLE; the next call opens
    // the store again.
    s.handles.clear();
    s.enums.clear();
    s.txDepth = 0;
    ++s.generation;
}

} // namespace reg
