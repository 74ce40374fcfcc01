#include "output/ClipboardAndFile.h"

#include "app/ProgramState.h"
#include "output/ListText.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// While a copy or save yields, a refresh would empty the list under it: the
// busy flag holds refreshes off, as during a scan.
class HoldRefresh
{
public:
    explicit HoldRefresh(ProgramState &st) : st_(st), was_(st.bBusy) { st_.bBusy = true; }
    ~HoldRefresh() { st_.bBusy = was_; }
    HoldRefresh(const HoldRefresh &) = delete;
    HoldRefresh &operator=(const HoldRefresh &) = delete;

private:
    ProgramState &st_;
    bool was_;
};

constexpr qsizetype kWriteChunkBytes = 1 << 20;

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// A file replaced as a whole or not at all: written under a temporary name in
// the same folder, then renamed over the old one. Works on the path's exact
// bytes, so a folder whose name is not UTF-8 gets the file, not a look-alike.
class WholeFile
{
public:
    explicit WholeFile(const QString &path) : path_(platform::EncodeFileName(path)) {}
    ~WholeFile() { Cancel(); }
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    bool Open()
    {
        struct stat old;
        const bool hadOld = ::stat(path_.constData(), &old) == 0;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = path_ + ".tmp" + QByteArray::number(quint64(::getpid())) + '-' +
                    QByteArray::number(attempt);
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            fail(errno);
            temp_.clear();
            return false;
        }
        // The new file keeps the old one's permissions.
        if (hadOld)
            ::fchmod(fd_, old.st_mode & 07777);
        return true;
    }
    bool Write(QByteArrayView chunk)
    {
        const char *p = chunk.data();
        qsizetype left = chunk.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, std::size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
                return false;
            }
            p += n;
            left -= n;
        }
        return true;
    }
    bool Commit()
    {
        const int fd = std::exchange(fd_, -1);
        if (::fsync(fd) != 0 && errno != EINVAL) {
            fail(errno);
            ::close(fd);
            return false;
        }
        if (::close(fd) != 0) {
            fail(errno);
            return false;
        }
        if (::rename(temp_.constData(), path_.constData()) != 0) {
            fail(errno);
            return false;
        }
        temp_.clear();
        return true;
    }
    void Cancel()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
        if (!temp_.isEmpty())
            ::unlink(temp_.constData());
        temp_.clear();
    }
    bool Failed() const { return !error_.isEmpty(); }
    QString ErrorString() const { return error_; }

private:
    void fail(int e)
    {
        if (error_.isEmpty())
            error_ = errnoText(e);
    }
    QByteArray path_;
    QByteArray temp_;
    int fd_ = -1;
    QString error_;
};

// Writes the whole list to `path`; the old file stays until the new one is complete.
bool writeListFile(ProgramState &st, const QString &path, QString *error)
{
    WholeFile file(path);
    if (!file.Open()) {
        *error = file.ErrorString();
        return false;
    }
    const auto flush = [&file](QByteArrayView chunk) { return file.Write(chunk); };
    QByteArray text;
    bool complete;
    {
        HoldRefresh hold(st);
        // The names' own bytes: a script reading the file finds the real files.
        complete = BuildListText(st.DBArr, ';', text, kWriteChunkBytes, flush, ListNames::Exact);
    }
    if (!complete) {
        *error = file.Failed() ? file.ErrorString()
                               : QStringLiteral("The list changed while it was being saved");
        return false;
    }
    if (!text.isEmpty() && !flush(text)) {
        *error = file.ErrorString();
        return false;
    }
    if (!file.Commit()) {
        *error = file.ErrorString();
        return false;
    }
    return true;
}
} // namespace

QString ListFilePath(const QString &folder)
{
    if (folder.endsWith(u'/'))
        return folder + ListFileName();
    return folder + u'/' + ListFileName();
}

void CopyToClipboard(ProgramState &st)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QByteArray text;
    bool complete;
    {
        HoldRefresh hold(st);
        complete = BuildListText(st.DBArr, '\t', text);
    }
    // A list that changed under the copy gives no half a list on the clipboard.
    if (!complete)
        text.clear();
    clipboard->setText(DecodeListText(text));
}

QStringList ListFileFallbackFolders()
{
    return {QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            QStandardPaths::writableLocation(QStandardPaths::HomeLocation)};
}

void SaveListFile(ProgramState &st, const QString &folder, const RefreshList &refresh,
                  const QStringList &fallbacks)
{
    QStringList tried;
    QString error;
    for (const QString &target : QStringList{folder} + fallbacks) {
        const QString path = ListFilePath(target);
        if (target.isEmpty() || tried.contains(path))
            continue;
        tried << path;
        st.strListFile = path;
        error.clear();
        if (writeListFile(st, path, &error)) {
            // Said only when the file is not where the user looks for it.
            if (tried.size() > 1)
                platform::MsgBox(QStringLiteral("File list saved in: ") + path);
            if (refresh)
                refresh();
            return;
        }
    }
    platform::MsgBox(error);
}

void DeleteListFile(ProgramState &st, const QString &folder, const RefreshList &refresh)
{
    if (st.strListFile.isEmpty())
        st.strListFile = ListFilePath(folder);
    ::unlink(platform::EncodeFileName(st.strListFile).constData());
    if (refresh)
        refresh();
}
