#pragma once

// Helpers shared by the tests: a recorder for message boxes and a private
// XDG environment per test program.

#include "platform/MessageBox.h"

#include <QList>
#include <QString>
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

} // namespace testsupport
