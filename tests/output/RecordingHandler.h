#pragma once

// A desktop handler for the GIO tests: a shell script that records the
// arguments it was started with, registered as the default program for the
// given types in a private XDG tree. The machine's own programs are kept out;
// only its MIME database stays reachable.

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace testhandler {

// Hides the machine's installed programs: XDG_DATA_DIRS keeps only the MIME
// database. Call before the first GIO look-up of the process (GIO caches).
inline void isolateSystemApps(const testsupport::TempXdg &xdg)
{
    QDir root(xdg.root());
    root.mkpath(QStringLiteral("sysdata"));
    QFile::link(QStringLiteral("/usr/share/mime"), root.filePath(QStringLiteral("sysdata/mime")));
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("sysdata")).toUtf8());
}

// Installs `<id>.desktop` running a recorder with `fieldCode` (%u or %f) and
// makes it the default for every type in `mimeTypes`. Each start appends its
// arguments, one per line, then a line "END" to the returned file.
inline QString installRecordingHandler(const testsupport::TempXdg &xdg, const QString &id,
                                       const QStringList &mimeTypes, const QString &fieldCode)
{
    QDir root(xdg.root());
    const QString record = root.filePath(id + QStringLiteral(".record"));
    const QString script = root.filePath(id + QStringLiteral(".sh"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo END; } >> '" +
                QFile::encodeName(record) + "'\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        QFile f(QDir(xdg.dataHome())
                    .filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
                "\nExec=" + QFile::encodeName(script) + ' ' + fieldCode.toUtf8() +
                "\nMimeType=" + mimeTypes.join(u';').toUtf8() + ";\n");
    }
    {
        QFile f(QDir(xdg.configHome()).filePath(QStringLiteral("mimeapps.list")));
        const bool fresh = !f.exists();
        f.open(QIODevice::WriteOnly | QIODevice::Append);
        if (fresh)
            f.write("[Default Applications]\n");
        for (const QString &t : mimeTypes)
            f.write(t.toUtf8() + '=' + id.toUtf8() + ".desktop;\n");
    }
    return record;
}

// The argument lists recorded so far, one list per start.
inline QList<QStringList> recordedStarts(const QString &record)
{
    QFile f(record);
    QList<QStringList> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QStringList current;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line == "END") {
            out.append(current);
            current.clear();
        } else if (!line.isEmpty()) {
            current.append(QString::fromUtf8(line));
        }
    }
    return out;
}

// GIO keeps what it has read for the life of the process, so a scenario with
// other associations (or none) runs the same test program again, limited to
// one test function, with isChild() true there.
inline bool isChild()
{
    return qEnvironmentVariableIsSet("LYSTRAND_TEST_CHILD");
}

// Runs `function` of this test program in a child process with the extra
// environment; returns its exit code (0 when all its checks passed).
inline int runSelfAsChild(const char *function,
                          const QList<QPair<QByteArray, QByteArray>> &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LYSTRAND_TEST_CHILD"), QStringLiteral("1"));
    for (const auto &kv : env)
        e.insert(QString::fromUtf8(kv.first), QString::fromUtf8(kv.second));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testhandler
