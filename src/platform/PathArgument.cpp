#include "platform/PathArgument.h"

#include "platform/FileNames.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace platform {

QString AbsolutePathArgument(const char *arg, int *error)
{
    QByteArray path(arg);
    if (!path.startsWith('/')) {
        QByteArray cwd(4096, '\0');
        while (!::getcwd(cwd.data(), std::size_t(cwd.size()))) {
            if (errno != ERANGE) {
                // A working folder that was removed (or lies outside the
                // root) gives no base to resolve against.
                if (error)
                    *error = errno;
                return {};
            }
            cwd.resize(cwd.size() * 2);
        }
        cwd.truncate(qsizetype(std::strlen(cwd.constData())));
        path = cwd + '/' + path;
    }
    // Only "/" and "." are looked at, so bytes kept as lone surrogates pass unchanged.
    return QDir::cleanPath(DecodeFileName(path));
}

} // namespace platform
