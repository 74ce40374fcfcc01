#pragma once

// A file replaced as a whole or not at all: written under a temporary name in
// the same folder, synced, then renamed over the old one. Readers see the old
// file or the complete new one, never a part; a failure leaves the old file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// The system's text for an errno value.
QString ErrnoText(int error);

class WholeFile
{
public:
    // `path` in the exact text form (FileNames.h): a folder whose name is not
    // UTF-8 gets the file, not a look-alike.
    explicit WholeFile(const QString &path);
    ~WholeFile() { Cancel(); }
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Creates the temporary file. It takes the old file's permissions; a new
    // file gets those of a plain create (0666 less the umask).
    bool Open();
    bool Write(QByteArrayView bytes);
    // Syncs, closes and renames the temporary file over the target.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Cancel();

    bool Failed() const { return !error_.isEmpty(); }
    // The first failure's text.
    QString ErrorString() const { return error_; }

private:
    bool fail(int error);

    QByteArray path_;
    QByteArray temp_;
    int fd_ = -1;
    QString error_;
};

} // namespace platform
