#pragma once

// Helpers shared by the tests: a recorder for message boxes and a private
// XDG environment per test program.

#include "platform/MessageBox.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Records every message box instead of showing it; restores the dialog when destroyed.
class MsgBoxRecorder
{
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    QList<platform::MsgBoxCall> calls;
    QStringList texts() const;
    void clear() { calls.clear(); }
};

// Points XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME and XDG_DATA_DIRS at a
// fresh temporary tree (keeping /usr/share reachable for the MIME database).
class TempXdg
{
public:
    TempXdg();
    ~TempXdg();
    QString configHome() const;
    QString dataHome() const;
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray saved_[4];
    bool had_[4] = {};
};

// For a test program whose cases must hold under several locales: runs the
// program again once per locale, each in a process of its own with LC_ALL
// and LANG set to it, `childVar` set to its name and the `extra` variables
// set; the output goes through. Returns the count of locales whose run
// failed (each also named on stderr). The program's main calls this unless
// `childVar` is set, in which case it is the child and runs the cases.
int RunPerLocale(int argc, char **argv, const char *childVar, const QStringList &locales,
                 const QList<QPair<QString, QString>> &extra = {});

// Permissions do not bind root, and the tests run as root in CI. A case about
// them runs the command, or itself, as an unprivileged user (nobody, through
// setpriv) when the test runs as root, and as it is otherwise.
QPair<QString, QStringList> UnprivilegedCommand(const QString &program, const QStringList &args);
// As root: runs the current case (and data row) of this test program again
// as nobody, takes its failure, skip or missing pass as this case's failure,
// and returns true, so that the caller returns. Otherwise returns false and
// the case runs here.
bool RanCaseUnprivileged();

} // namespace testsupport
