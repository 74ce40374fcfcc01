#include "filelist/FolderScan.h"

#include "app/ProgramState.h"
#include "filelist/FileRowStore.h"
#include "filelist/RowAppend.h"
#include "platform/EventYield.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QFile>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// ---- pattern ---------------------------------------------------------------------------

namespace {
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself
// as U+DC80..U+DCFF, so it can never equal a character of the pattern.
void decodeFolded(const char *s, qsizetype len, std::vector<char32_t> &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const auto *end = p + len;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out.push_back(fold(b));
            ++p;
            continue;
        }
        int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        if (b >= 0xF5)
            extra = -1;
        char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
        bool ok = extra > 0 && end - p > extra;
        for (int i = 1; ok && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xDC00 + b);
            ++p;
            continue;
        }
        out.push_back(fold(cp));
        p += extra + 1;
    }
}
} // namespace

WildcardPattern::WildcardPattern(const QString &pattern)
{
    none_ = pattern.isEmpty();
    all_ = pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
    for (char32_t c : pattern.toUcs4())
        pat_.push_back(fold(c));
}

bool WildcardPattern::matchFolded(const char32_t *s, std::size_t sn) const
{
    const char32_t *p = pat_.data();
    const std::size_t pn = pat_.size();
    // Greedy match with backtracking to the last star: linear for one star,
    // never exponential.
    std::size_t pi = 0, si = 0, starP = std::size_t(-1), starS = 0;
    while (si < sn) {
        if (pi < pn && (p[pi] == U'?' || (p[pi] != U'*' && p[pi] == s[si]))) {
            ++pi;
            ++si;
        } else if (pi < pn && p[pi] == U'*') {
            starP = pi++;
            starS = si;
        } else if (starP != std::size_t(-1)) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == U'*')
        ++pi;
    return pi == pn;
}

bool WildcardPattern::Matches(const char *utf8, qsizetype len) const
{
    if (none_)
        return false;
    if (all_)
        return true;
    decodeFolded(utf8, len, scratch_);
    return matchFolded(scratch_.data(), scratch_.size());
}

bool WildcardPattern::Matches(const QString &name) const
{
    const QByteArray bytes = platform::EncodeFileName(name);
    return Matches(bytes.constData(), bytes.size());
}

QString TrimNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// ---- scan ------------------------------------------------------------------------------

namespace {

struct ScanError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// File systems that are views of the kernel, not stored files: never walked.
// configfs, fusectl and mqueue have magic numbers of their own that
// <linux/magic.h> does not name; devtmpfs has tmpfs's and is told from a RAM
// disk by the mount table's type.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kFuseCtlMagic = 0x65735543;
constexpr unsigned long kMqueueMagic = 0x19800202;

bool isDevTmpFs(dev_t dev)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray want = QByteArray::number(major(dev)) + ':' + QByteArray::number(minor(dev));
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source ...
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3 || f[2] != want)
            continue;
        const qsizetype dash = f.indexOf("-");
        if (dash < 0 || dash + 1 >= f.size())
            continue;
        const QByteArray &type = f[dash + 1];
        if (type == "devtmpfs")
            return true;
    }
    return false;
}

bool isPseudoFs(int fd, dev_t dev)
{
    struct statfs sfs;
    if (fstatfs(fd, &sfs) != 0)
        return true; // cannot tell what it is: do not walk into it
    switch (static_cast<unsigned long>(sfs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case TRACEFS_MAGIC:
    case DEBUGFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case NSFS_MAGIC:
    case PIPEFS_MAGIC:
    case SOCKFS_MAGIC:
    case kConfigFsMagic:
    case kFuseCtlMagic:
    case kMqueueMagic:
        return true;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return isDevTmpFs(dev); // devtmpfs, or a real RAM disk
    default:
        return false;
    }
}

// Errors that only mean "this folder or entry cannot be read (any more)".
bool isQuietErrno(int e)
{
    return e == EACCES || e == EPERM || e == ENOENT || e == ENOTDIR || e == ELOOP || e == ESTALE ||
           e == ENODEV || e == ENXIO;
}

struct EntryStat
{
    qint64 size = 0;
    qint64 mtime = 0;
    bool isDir = false;
};

// Whether an entry of the folder `fd` becomes a row, and its kind, size and time.
bool statEntry(int fd, const char *name, std::size_t len, unsigned char type,
               const WildcardPattern &pattern, bool showDirs, bool showFiles, EntryStat &e)
{
    if (!pattern.Matches(name, qsizetype(len)))
        return false; // no stat for names that do not match
    struct stat s;
    bool haveStat = false;
    bool isDir;
    if (type == DT_UNKNOWN) {
        haveStat = fstatat(fd, name, &s, AT_SYMLINK_NOFOLLOW) == 0;
        if (!haveStat)
            return false; // gone since it was read
        isDir = S_ISDIR(s.st_mode);
        if (S_ISLNK(s.st_mode))
            type = DT_LNK;
    } else {
        isDir = type == DT_DIR;
    }
    if (type == DT_LNK) {
        // A link shows as what it points to: a link to a folder is a
        // folder row (never walked into), a link to a file has that file's
        // size and time. A broken link keeps its own.
        struct stat target;
        if (fstatat(fd, name, &target, 0) == 0) {
            s = target;
            haveStat = true;
            isDir = S_ISDIR(target.st_mode);
        }
    }
    if (isDir ? !showDirs : !showFiles)
        return false;
    if (!haveStat && fstatat(fd, name, &s, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    e.isDir = isDir;
    e.size = isDir ? 0 : qint64(s.st_size);
    e.mtime = qint64(s.st_mtim.tv_sec);
    return true;
}

struct Scan
{
    ProgramState &st;
    StatusOutput &out;
    FileRowStore &store;
    WildcardPattern pattern;
    QByteArray rel;                     // relative folder being scanned, "" or ending in "/"
    std::deque<std::vector<char>> bufs; // entries per depth, reused from folder to folder
    std::vector<std::pair<dev_t, ino_t>> ancestors;
    QStringList reported; // one message per kind of failure, not one per folder
    bool walkBase = true; // false when the listed folder itself is a pseudo file system

    void report(const std::exception &e);
    void dir(int fd, std::size_t depth, dev_t dev);
    void descend(int parentFd, const char *name, std::size_t depth, dev_t parentDev);
};

struct FdCloser
{
    int fd;
    ~FdCloser() { ::close(fd); }
};

constexpr std::size_t kChunk = 64 * 1024;

inline bool isDotOrDotDot(const char *n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

void Scan::dir(int fd, std::size_t depth, dev_t dev)
{
    FdCloser closer{fd};
    while (bufs.size() <= depth)
        bufs.emplace_back();
    std::vector<char> &buf = bufs[depth]; // deque: stays valid while deeper levels grow

    std::size_t used = 0;
    for (;;) {
        if (buf.size() < used + kChunk)
            buf.resize(std::max(buf.size() * 2, used + kChunk));
        const long n = syscall(SYS_getdents64, fd, buf.data() + used, kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (isQuietErrno(errno))
                return;
            throw ScanError(qt_error_string(errno).toStdString());
        }
        if (n == 0)
            break;
        used += std::size_t(n);
    }

    auto forEach = [&](auto &&fn) {
        for (std::size_t pos = 0; pos < used;) {
            const auto *d = reinterpret_cast<const struct dirent64 *>(buf.data() + pos);
            pos += d->d_reclen;
            const char *name = d->d_name;
            if (isDotOrDotDot(name))
                continue;
            if (!fn(name, d->d_type))
                return false;
        }
        return true;
    };
    auto isDirEntry = [&](const char *name, unsigned char type, struct stat *stOut) {
        if (type != DT_UNKNOWN)
            return type == DT_DIR;
        struct stat s;
        struct stat *sp = stOut ? stOut : &s;
        return fstatat(fd, name, sp, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(sp->st_mode);
    };

    if (st.bSubDirs && (depth > 0 || walkBase)) {
        const bool goOn = forEach([&](const char *name, unsigned char type) {
            if (!isDirEntry(name, type, nullptr))
                return true;
            platform::DoEvents();
            descend(fd, name, depth, dev);
            platform::DoEvents();
            return st.bGoOn;
        });
        if (!goOn)
            return;
    }

    if (!st.bShowDirs && !st.bShowFiles)
        return;
    std::uint32_t folderIndex = UINT32_MAX;
    forEach([&](const char *name, unsigned char type) {
        const std::size_t len = std::strlen(name);
        EntryStat e;
        if (!statEntry(fd, name, len, type, pattern, st.bShowDirs, st.bShowFiles, e))
            return true;
        if (folderIndex == UINT32_MAX)
            folderIndex = store.AddFolder(rel);
        if (e.isDir)
            DBArrSatzNeu(st, out, store, folderIndex, name, qsizetype(len), std::nullopt, e.mtime);
        else
            DBArrSatzNeu(st, out, store, folderIndex, name, qsizetype(len), e.size, e.mtime);
        if (!st.bGoOn)
            return false;
        platform::DoEvents();
        return st.bGoOn;
    });
}

void Scan::report(const std::exception &e)
{
    const QString text =
        QStringLiteral("modStd.FillArrWFileNames : ") + QString::fromLocal8Bit(e.what());
    if (reported.contains(text))
        return;
    reported << text;
    platform::MsgBox(text);
}

void Scan::descend(int parentFd, const char *name, std::size_t depth, dev_t parentDev)
{
    // O_NOFOLLOW: a symbolic link to a folder is never walked into.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (!isQuietErrno(errno))
            report(ScanError(qt_error_string(errno).toStdString()));
        return;
    }
    struct stat s;
    if (fstat(fd, &s) != 0 || (s.st_dev != parentDev && isPseudoFs(fd, s.st_dev))) {
        ::close(fd);
        return;
    }
    // A bind mount can show a folder inside itself: never walk a folder twice on one path.
    for (const auto &a : ancestors) {
        if (a.first == s.st_dev && a.second == s.st_ino) {
            ::close(fd);
            return;
        }
    }
    const qsizetype relLen = rel.size();
    rel.append(name);
    rel.append('/');
    ancestors.emplace_back(s.st_dev, s.st_ino);
    try {
        dir(fd, depth + 1, s.st_dev);
    } catch (const ScanError &e) {
        // This level ends; the parent goes on with its next subfolder.
        report(e);
    }
    ancestors.pop_back();
    rel.truncate(relLen);
}

// ---- the walk with a pool of readers ----------------------------------------------------
//
// The walk's order and its rows are those of Scan above; only where the system
// calls run differs. Reader threads open folders, read their entries and stat
// the matching ones, a folder at a time, taking the folders from a stack in
// the order the walk will need them (a folder's first subfolder first). The
// window's thread walks the folders' results in the rows' order and appends
// the rows, serving events meanwhile; it reports the errors (one message per
// kind), so messages come in the order of the walk. When it needs a folder
// that no reader has taken yet, it reads its entries itself and stats them
// as it appends the rows, serving events and heeding Esc between them as the
// one-thread walk does: a folder of many files, or a slow file system, never
// holds the window in one stretch.

struct Fd
{
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { ::close(fd); }
};

// A folder's place in the chain of folders walked into, for the loop test.
struct Ident
{
    dev_t dev;
    ino_t ino;
    std::shared_ptr<const Ident> up;
};

struct FolderRead
{
    enum State { Queued, Taken, Ready };

    // Set when the folder is found.
    std::shared_ptr<const Fd> parent; // open until this folder is opened
    QByteArray name;                  // in the parent; empty for the listed folder
    QByteArray rel;                   // relative folder, "" or ending in "/"
    std::shared_ptr<const Ident> up;  // folders above
    dev_t parentDev = 0;
    std::atomic<int> state{Queued};

    // Set by whoever reads it, before Ready.
    std::shared_ptr<const Fd> own; // the listed folder's, opened by the caller
    QString error;                 // a failure to report; nothing else is set then
    std::vector<std::shared_ptr<FolderRead>> subfolders;
    // Read by the walk itself: the entries are not statted yet (nor matched
    // against the pattern); the walk does that with this folder open.
    std::shared_ptr<const Fd> unstatted;
    struct Entry
    {
        std::uint32_t nameOff;
        std::uint32_t nameLen;
        EntryStat stat;
        unsigned char type; // from the folder's listing, for a stat still to come
    };
    std::vector<Entry> entries;
    std::vector<char> names;
};

class ReaderPool
{
public:
    ReaderPool(const QString &pattern, bool subDirs, bool dirs, bool files, int threads)
        : pattern_(pattern), subDirs_(subDirs), showDirs_(dirs), showFiles_(files)
    {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
    ~ReaderPool()
    {
        for (std::jthread &t : threads_)
            t.request_stop();
        stopping_.store(true);
        wake_.notify_all();
        threads_.clear(); // joins
    }

    void Push(const std::shared_ptr<FolderRead> &f)
    {
        {
            const std::lock_guard lock(mutex_);
            stack_.push_back(f);
        }
        wake_.notify_one();
    }

    // Waits (serving events) until the folder has been read; false when the
    // user stopped meanwhile.
    bool Await(FolderRead &f, const ProgramState &st, WildcardPattern &pattern)
    {
        int queued = FolderRead::Queued;
        if (f.state.compare_exchange_strong(queued, FolderRead::Taken)) {
            read(f, pattern, true);
            finish(f);
            return true;
        }
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (ready_.wait_for(lock, std::chrono::milliseconds(4),
                                    [&] { return f.state.load() == FolderRead::Ready; }))
                    return true;
            }
            platform::DoEvents();
            if (!st.bGoOn)
                return false;
        }
    }

    // The walk has appended the folder's rows: its room goes back to the readers.
    void Consumed(FolderRead &f)
    {
        const std::size_t n = f.entries.size() + f.subfolders.size();
        std::vector<FolderRead::Entry>().swap(f.entries);
        std::vector<char>().swap(f.names);
        f.unstatted.reset();
        std::vector<std::shared_ptr<FolderRead>>().swap(f.subfolders);
        {
            const std::lock_guard lock(mutex_);
            buffered_ -= n;
        }
        wake_.notify_all();
    }

private:
    // Reading ahead stops at this many entries not yet walked.
    static constexpr std::size_t kMaxBuffered = 1 << 18;

    void work(std::stop_token stop)
    {
        WildcardPattern pattern = pattern_; // its scratch space is per thread
        for (;;) {
            std::shared_ptr<FolderRead> f;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, stop, [&] { return !stack_.empty() && buffered_ < kMaxBuffered; });
                if (stop.stop_requested())
                    return;
                f = std::move(stack_.back());
                stack_.pop_back();
            }
            int queued = FolderRead::Queued;
            if (!f->state.compare_exchange_strong(queued, FolderRead::Taken))
                continue; // the walk took it itself
            read(*f, pattern, false);
            finish(*f);
        }
    }

    void finish(FolderRead &f)
    {
        {
            const std::lock_guard lock(mutex_);
            buffered_ += f.entries.size() + f.subfolders.size();
            // The first subfolder on top: the walk needs it next.
            for (auto it = f.subfolders.rbegin(); it != f.subfolders.rend(); ++it)
                stack_.push_back(*it);
            f.state.store(FolderRead::Ready);
        }
        ready_.notify_all();
        wake_.notify_all();
    }

    // With `byWalk` (on the window's thread) the entries are listed, not
    // statted: the walk stats them as it appends the rows.
    void read(FolderRead &f, const WildcardPattern &pattern, bool byWalk)
    {
        std::shared_ptr<const Fd> fd = f.own;
        struct stat s;
        if (!fd) {
            // O_NOFOLLOW: a symbolic link to a folder is never walked into.
            const int raw = openat(f.parent->fd, f.name.constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            f.parent.reset();
            if (raw < 0) {
                if (!isQuietErrno(errno))
                    f.error = qt_error_string(errno);
                return;
            }
            fd = std::make_shared<const Fd>(raw);
            if (fstat(raw, &s) != 0 || (s.st_dev != f.parentDev && isPseudoFs(raw, s.st_dev)))
                return;
            // A bind mount can show a folder inside itself: never walk a folder twice on one path.
            for (const Ident *a = f.up.get(); a; a = a->up.get()) {
                if (a->dev == s.st_dev && a->ino == s.st_ino)
                    return;
            }
        } else if (fstat(fd->fd, &s) != 0) {
            return;
        }
        f.own.reset();
        const auto self = std::make_shared<const Ident>(Ident{s.st_dev, s.st_ino, f.up});

        std::vector<char> buf;
        std::size_t used = 0;
        for (;;) {
            if (buf.size() < used + kChunk)
                buf.resize(std::max(buf.size() * 2, used + kChunk));
            const long n = syscall(SYS_getdents64, fd->fd, buf.data() + used, kChunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!isQuietErrno(errno))
                    f.error = qt_error_string(errno);
                return;
            }
            if (n == 0)
                break;
            used += std::size_t(n);
        }
        if (byWalk && (showDirs_ || showFiles_))
            f.unstatted = fd;
        for (std::size_t pos = 0; pos < used;) {
            if (stopping_.load(std::memory_order_relaxed))
                return;
            const auto *d = reinterpret_cast<const struct dirent64 *>(buf.data() + pos);
            pos += d->d_reclen;
            const char *name = d->d_name;
            if (isDotOrDotDot(name))
                continue;
            const std::size_t len = std::strlen(name);
            if (subDirs_) {
                bool isDir = d->d_type == DT_DIR;
                if (d->d_type == DT_UNKNOWN) {
                    struct stat ds;
                    isDir =
                        fstatat(fd->fd, name, &ds, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(ds.st_mode);
                }
                if (isDir) {
                    auto sub = std::make_shared<FolderRead>();
                    sub->parent = fd;
                    sub->name = QByteArray(name, qsizetype(len));
                    sub->rel = f.rel + sub->name + '/';
                    sub->up = self;
                    sub->parentDev = s.st_dev;
                    f.subfolders.push_back(std::move(sub));
                }
            }
            if (!showDirs_ && !showFiles_)
                continue;
            EntryStat e;
            if (!byWalk &&
                !statEntry(fd->fd, name, len, d->d_type, pattern, showDirs_, showFiles_, e))
                continue;
            f.entries.push_back({std::uint32_t(f.names.size()), std::uint32_t(len), e, d->d_type});
            f.names.insert(f.names.end(), name, name + len + 1); // with its NUL, for a stat
        }
    }

    const WildcardPattern pattern_;
    const bool subDirs_, showDirs_, showFiles_;
    std::mutex mutex_;
    std::condition_variable_any wake_; // readers: work to take, or room again
    std::condition_variable ready_;    // the walk: a folder is read
    std::vector<std::shared_ptr<FolderRead>> stack_;
    std::size_t buffered_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::jthread> threads_;
};

struct PooledScan
{
    ProgramState &st;
    StatusOutput &out;
    FileRowStore &store;
    ReaderPool &pool;
    WildcardPattern pattern; // for folders the walk reads itself
    QStringList reported;

    void report(const QString &error)
    {
        const QString text = QStringLiteral("modStd.FillArrWFileNames : ") + error;
        if (reported.contains(text))
            return;
        reported << text;
        platform::MsgBox(text);
    }

    // Ends early when bGoOn is cleared.
    void walk(FolderRead &f, bool top)
    {
        if (!pool.Await(f, st, pattern))
            return;
        if (!f.error.isEmpty()) {
            if (top)
                platform::MsgBox(QStringLiteral("modStd.FillArrWFileNames : ") + f.error);
            else
                report(f.error);
            return;
        }
        if (st.bSubDirs) {
            for (const std::shared_ptr<FolderRead> &sub : f.subfolders) {
                platform::DoEvents();
                walk(*sub, false);
                platform::DoEvents();
                if (!st.bGoOn) {
                    pool.Consumed(f);
                    return;
                }
            }
        }
        if (st.bShowDirs || st.bShowFiles) {
            std::uint32_t folderIndex = UINT32_MAX;
            for (const FolderRead::Entry &e : f.entries) {
                const char *name = f.names.data() + e.nameOff;
                EntryStat stat = e.stat;
                if (f.unstatted && !statEntry(f.unstatted->fd, name, e.nameLen, e.type, pattern,
                                              st.bShowDirs, st.bShowFiles, stat))
                    continue;
                if (folderIndex == UINT32_MAX)
                    folderIndex = store.AddFolder(f.rel);
                if (stat.isDir)
                    DBArrSatzNeu(st, out, store, folderIndex, name, qsizetype(e.nameLen),
                                 std::nullopt, stat.mtime);
                else
                    DBArrSatzNeu(st, out, store, folderIndex, name, qsizetype(e.nameLen), stat.size,
                                 stat.mtime);
                if (!st.bGoOn)
                    break;
                platform::DoEvents();
                if (!st.bGoOn)
                    break;
            }
        }
        pool.Consumed(f);
    }
};

int &scanThreads()
{
    static int n = std::thread::hardware_concurrency() > 1 ? 2 : 0;
    return n;
}

} // namespace

void SetScanThreads(int threads)
{
    scanThreads() = std::max(0, threads);
}

int ScanThreads()
{
    return scanThreads();
}

void FillArrWFileNames(ProgramState &st, StatusOutput &out, const QString &baseFolder,
                       const QString &pattern, const QString &relPath)
{
    platform::SetPointer(platform::Pointer::Busy);
    if (!st.bGoOn)
        return;
    QString base = baseFolder;
    if (!base.endsWith(u'/'))
        base += u'/';
    QString rel = relPath;
    if (!rel.isEmpty() && !rel.endsWith(u'/'))
        rel += u'/';
    try {
        // The folder's own bytes: a name that is not UTF-8 must reach the same folder.
        const QByteArray path = platform::EncodeFileName(base + rel);
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (isQuietErrno(errno) || errno == ENAMETOOLONG)
                return; // a folder that is not there (any more) lists nothing
            throw ScanError(qt_error_string(errno).toStdString());
        }
        struct stat s;
        if (fstat(fd, &s) != 0) {
            ::close(fd);
            return;
        }
        // /proc or /sys listed with subfolders: their own entries, nothing below.
        const bool walkBase = !st.bSubDirs || !isPseudoFs(fd, s.st_dev);
        if (scanThreads() > 0) {
            auto top = std::make_shared<FolderRead>();
            top->own = std::make_shared<const Fd>(fd);
            top->rel = platform::EncodeFileName(rel);
            top->parentDev = s.st_dev;
            ReaderPool pool(pattern, st.bSubDirs && walkBase, st.bShowDirs, st.bShowFiles,
                            scanThreads());
            // The listed folder is read by the walk itself: its listing starts
            // the readers on its subfolders at once.
            PooledScan scan{st, out, st.DBArr, pool, WildcardPattern(pattern), {}};
            scan.walk(*top, true);
            return;
        }
        Scan scan{st, out, st.DBArr, WildcardPattern(pattern), platform::EncodeFileName(rel),
                  {}, {},  {}};
        scan.ancestors.emplace_back(s.st_dev, s.st_ino);
        scan.walkBase = walkBase;
        scan.dir(fd, 0, s.st_dev);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.FillArrWFileNames : ") +
                         QString::fromLocal8Bit(e.what()));
    }
}
