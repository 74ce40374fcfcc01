#include "support/TestSupport.h"

#include <QDir>

namespace testsupport {

MsgBoxRecorder::MsgBoxRecorder()
{
    platform::SetMsgBoxHook([this](const platform::MsgBoxCall &c) { calls.append(c); });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    platform::SetMsgBoxHook({});
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList out;
    for (const auto &c : calls)
        out << c.text;
    return out;
}

namespace {
const char *const kVars[4] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                              "XDG_DATA_DIRS"};
}

TempXdg::TempXdg()
{
    for (int i = 0; i < 4; ++i) {
        had_[i] = qEnvironmentVariableIsSet(kVars[i]);
        saved_[i] = qgetenv(kVars[i]);
    }
    QDir d(dir_.path());
    d.mkpath(QStringLiteral("config"));
    d.mkpath(QStringLiteral("config-dirs"));
    d.mkpath(QStringLiteral("data/applications"));
    qputenv("XDG_CONFIG_HOME", d.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", d.filePath(QStringLiteral("config-dirs")).toUtf8());
    qputenv("XDG_DATA_HOME", d.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_DATA_DIRS", "/usr/share");
}

TempXdg::~TempXdg()
{
    for (int i = 0; i < 4; ++i) {
        if (had_[i])
            qputenv(kVars[i], saved_[i]);
        else
            qunsetenv(kVars[i]);
    }
}

QString TempXdg::configHome() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("config"));
}

QString TempXdg::dataHome() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("data"));
}

} // namespace testsupport
