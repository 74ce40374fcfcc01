/*
 * Replaces a file as a whole: Open makes a fresh temporary file beside the target, Write appends
 * to it, and Commit syncs, closes and renames it over the target, while Cancel (also run by the
 * destructor) closes and removes the temporary file. fd_ and temp_ carry the open file and its
 * name from Open to Commit or Cancel, and fail keeps the text of only the first error.
 */
#include "platform/WholeFile.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

WholeFile::WholeFile(const QString &path) : path_(EncodeFileName(path)) {}

bool WholeFile::Open()
{
    struct stat old;
    const bool hadOld = ::stat(path_.constData(), &old) == 0;
    // Created with 0666 so that the umask applies as to any new file.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = path_ + ".tmp" + QByteArray::number(quint64(::getpid())) + '-' +
                QByteArray::number(attempt);
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        temp_.clear();
        return fail(errno);
    }
    // Only the permission bits of the old file are copied; a new target keeps the mode from the
    // create.
    if (hadOld)
        ::fchmod(fd_, old.st_mode & 07777);
    return true;
}

bool WholeFile::Write(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        p += n;
        left -= n;
    }
    return true;
}

bool WholeFile::Commit()
{
    // fd_ is set to -1 before anything can fail, so a later Cancel never closes this descriptor
    // twice, while temp_ stays set and Cancel still removes the temporary file.
    const int fd = std::exchange(fd_, -1);
    // Synced before the rename, so that a crash leaves the old file, not an empty one.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(temp_.constData(), path_.constData()) != 0)
        return fail(errno);
    // Cleared once the rename succeeds, because the temporary name is now the target and Cancel
    // must not unlink it.
    temp_.clear();
    return true;
}

void WholeFile::Cancel()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temp_.isEmpty())
        ::unlink(temp_.constData());
    temp_.clear();
}

bool WholeFile::fail(int error)
{
    if (error_.isEmpty())
        error_ = ErrnoText(error);
    return false;
}

} // namespace platform
