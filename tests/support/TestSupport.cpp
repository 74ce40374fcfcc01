/*
 * Holds the helpers that tests share. MsgBoxRecorder swaps the message-box hook for one that only
 * records each call, and unhooks in its destructor. TempXdg saves four XDG variables before
 * pointing them into its temporary tree, and puts each back, or unsets it, when destroyed.
 * RunPerLocale and the unprivileged helpers re-launch this test binary as child processes and turn
 * their exit status and output into results here.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

#include <unistd.h>

namespace testsupport {

MsgBoxRecorder::MsgBoxRecorder()
{
    // The lambda captures this, so calls are recorded only while the recorder lives; the
    // destructor's empty hook ends that.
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
        // Whether a variable existed is kept apart from its value, so a variable that was unset is
        // unset again rather than restored as empty.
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
    // Of the four, only this one is not redirected into the temporary tree.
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

int RunPerLocale(int argc, char **argv, const char *childVar, const QStringList &locales,
                 const QList<QPair<QString, QString>> &extra)
{
    int failed = 0;
    for (const QString &locale : locales) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        // Inserted after the extra entries, so an extra entry of the same name cannot replace it.
        env.insert(QString::fromLatin1(childVar), locale);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args;
        // argv[0] becomes the program and the remaining arguments pass through unchanged, so the
        // child runs the same selection of cases.
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        child.start(QString::fromLocal8Bit(argv[0]), args);
        // A timeout of 240 s, a crash or a nonzero exit each count as one failed locale; the loop
        // still runs the remaining locales.
        if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "FAIL under %s\n", qPrintable(locale));
            ++failed;
        }
    }
    return failed;
}

QPair<QString, QStringList> UnprivilegedCommand(const QString &program, const QStringList &args)
{
    if (geteuid() != 0)
        return {program, args};
    // setpriv sets real and effective user and group ids to 65534 and drops supplementary groups,
    // then runs program with args.
    return {QStringLiteral("setpriv"),
            QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), program} +
                args};
}

bool RanCaseUnprivileged()
{
    if (geteuid() != 0)
        return false;
    // QtTest selects one function and data row by an argument of the form function:tag, built
    // here.
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (!tag.isEmpty())
        testCase += u':' + tag;
    const auto [program, args] =
        UnprivilegedCommand(QCoreApplication::applicationFilePath(), {testCase});
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, args);
    const bool finished = child.waitForFinished(120000);
    const QString log = QString::fromUtf8(child.readAll());
    // The child's log must hold the exact PASS line for this function and row, e.g. "PASS   :
    // Cls::f(row)", or "f()" with no data tag; escaping keeps regex characters in the name
    // literal.
    const QRegularExpression pass(
        QStringLiteral("^PASS   : \\w+::") +
            QRegularExpression::escape(QString::fromLatin1(QTest::currentTestFunction()) + u'(' +
                                       tag + u')') +
            u'$',
        QRegularExpression::MultilineOption);
    // The totals line must show zero failures and zero skips too, so a skip in the child fails
    // this case.
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit &&
                        child.exitCode() == 0 && log.contains(pass) &&
                        log.contains(QStringLiteral(" 0 failed, 0 skipped,"));
    // Records the outcome on the current case, with the child's whole log as the message when it
    // fails.
    QTest::qVerify(passed, "the case, run again as an unprivileged user", qPrintable(log), __FILE__,
                   __LINE__);
    return true;
}

} // namespace testsupport
