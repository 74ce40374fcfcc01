// Closing the window at any moment of start-up. A child process runs start-up
// as the program does, with real drives and a saved tree whose last folder's
// parent starts collapsed and holds many subfolders; the close request comes
// at one chosen yield: while the window is first drawn, while the drives are
// listed, while the tree is restored, while the last folder is brought into
// view, or while it is listed. The process must end at once with exit code 0,
// touch nothing in the window after the close, and leave the settings store
// whole, holding the tree as it stood at the close.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "platform/TermSignals.h"
#include "settings/RegistryApi.h"
#include "settings/SettingsLoad.h"
#include "settings/TreeRecord.h"
#include "settings/modRegistry.h"
#include "tree/DirTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSubFolders = 1500; // below the parent that starts collapsed
constexpr int kLastFolder = 750;  // the one listed last time
constexpr int kFilesListed = 100;

QString subName(int i)
{
    return QStringLiteral("d%1").arg(i, 4, 10, QChar(u'0'));
}

QString recordPath(qint64 n)
{
    return SettingsKey() + QStringLiteral("\\LastDir\\") + QString::number(n);
}

QString lastDirValue()
{
    return SettingsKey() + QStringLiteral("\\LastDir");
}

// The moments of start-up, told apart by what the window shows at a yield.
char phaseOf(const frmLystrand &w, const ProgramState &st, const QString &parentKey,
             bool &restoreSeen)
{
    if (st.bBusy)
        return 'L'; // listing the last folder
    if (const QTreeWidgetItem *p = w.TreeViewDirs->Node(parentKey); p && p->isExpanded())
        return 'V'; // bringing the last folder into view opens its parent
    if (!w.TreeViewDirs->isEnabled())
        restoreSeen = true; // the restore's first expansion
    if (restoreSeen)
        return 'R';
    return w.TreeViewDirs->topLevelItemCount() == 0 ? 'S' : 'D'; // first drawing, drives
}

// Everything of the window that work might still change after the close.
class WindowWatch
{
public:
    void Start(frmLystrand &w)
    {
        w_ = &w;
        QAbstractItemModel *tree = w.TreeViewDirs->model();
        QAbstractItemModel *grid = w.FileGrid->GridModel();
        QObject::connect(tree, &QAbstractItemModel::rowsInserted, &w,
                         [this] { note("tree nodes added"); });
        QObject::connect(tree, &QAbstractItemModel::rowsRemoved, &w,
                         [this] { note("tree nodes removed"); });
        QObject::connect(tree, &QAbstractItemModel::dataChanged, &w,
                         [this] { note("tree nodes changed"); });
        QObject::connect(grid, &QAbstractItemModel::modelReset, &w,
                         [this] { note("list bound again"); });
        QObject::connect(grid, &QAbstractItemModel::layoutChanged, &w,
                         [this] { note("list reordered"); });
        status_ = w.StatusBarText();
        caption_ = w.windowTitle();
        enabled_ = enabledStates();
    }

    // What changed since the close, one line each.
    QStringList Report() const
    {
        QStringList out = touched_;
        if (!w_)
            return out;
        if (w_->StatusBarText() != status_)
            out << QStringLiteral("status text: ") + w_->StatusBarText();
        if (w_->windowTitle() != caption_)
            out << QStringLiteral("caption: ") + w_->windowTitle();
        if (enabledStates() != enabled_)
            out << QStringLiteral("controls enabled or disabled");
        if (w_->isVisible())
            out << QStringLiteral("window shown again");
        return out;
    }

private:
    QList<bool> enabledStates() const
    {
        return {w_->TreeViewDirs->isEnabled(), w_->FileGrid->isEnabled(),
                w_->Toolbar1->isEnabled(),     w_->chkShowDirs->isEnabled(),
                w_->chkShowFiles->isEnabled(), w_->chkSubDirs->isEnabled(),
                w_->txtPattern->isEnabled()};
    }
    void note(const QString &what)
    {
        if (!touched_.contains(what))
            touched_ << what;
    }

    frmLystrand *w_ = nullptr;
    QStringList touched_;
    QString status_;
    QString caption_;
    QList<bool> enabled_;
};

// The moments at which the window is closed, each met at exactly one yield of
// every start-up whatever the machine's other folders hold, and whatever the
// timing of the work that runs on threads of its own.
const QStringList &moments()
{
    static const QStringList m{
        QStringLiteral("first drawing"),
        QStringLiteral("drive listing"),
        QStringLiteral("restore begins"),
        QStringLiteral("restore amid the subfolder records"),
        QStringLiteral("into view: first drop"),
        QStringLiteral("into view: half dropped"),
        QStringLiteral("into view: half added back"),
        QStringLiteral("into view: all added back"),
        QStringLiteral("listing begins"),
        QStringLiteral("listing: all rows in"),
    };
    return m;
}

// Which moments a yield meets, from what the window shows there.
class MomentFinder
{
public:
    explicit MomentFinder(const QString &parentKey) : parentKey_(parentKey) {}

    QStringList At(const frmLystrand &w, const ProgramState &st, char phase)
    {
        const QTreeWidgetItem *p = w.TreeViewDirs->Node(parentKey_);
        const int kids = p ? p->childCount() : -1;
        QStringList met;
        const auto once = [&](int i, bool cond) {
            if (cond && !seen_[i]) {
                seen_[i] = true;
                met << moments().at(i);
            }
        };
        once(0, phase == 'S');
        once(1, phase == 'D');
        once(2, phase == 'R');
        // The restore's own yield after each record of a subfolder of the parent.
        if (phase == 'R' && w.TreeViewDirs->isEnabled() && kids == kSubFolders)
            once(3, ++recordYields_ == kSubFolders / 2);
        if (phase == 'V') {
            once(4, true);
            once(5, kids <= kSubFolders / 2);
            adding_ = adding_ || (minKids_ >= 0 && kids > minKids_);
            minKids_ = minKids_ < 0 ? kids : std::min(minKids_, kids);
            once(6, adding_ && kids >= kSubFolders / 2);
            once(7, adding_ && kids == kSubFolders);
        }
        once(8, phase == 'L');
        once(9, phase == 'L' && st.DBArr.UpperBound(1) == kFilesListed);
        return met;
    }

private:
    QString parentKey_;
    bool seen_[10] = {};
    long recordYields_ = 0;
    int minKids_ = -1;
    bool adding_ = false;
};

// The child: start-up and the end of the run as the program's main() has them.
// argv: --startup-child <parent key> <"count" | moment>
int startupChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString parentKey = QString::fromUtf8(argv[2]);
    const QString moment = QString::fromUtf8(argv[3]);
    const bool counting = moment == u"count";

    bool closedHere = false;
    // A real message box would wait for an answer that never comes.
    platform::SetMsgBoxHook([&closedHere](const platform::MsgBoxCall &c) {
        std::printf("message %s the close: %s\n", closedHere ? "after" : "before",
                    qPrintable(c.text));
        std::fflush(stdout);
    });
    ProgramState st;
    frmLystrand window(st);
    platform::CloseOnTermSignals(&window);

    std::string order;
    bool restoreSeen = false;
    MomentFinder finder(parentKey);
    QStringList met;
    WindowWatch watch;
    platform::SetYieldHook([&] {
        if (closedHere)
            return;
        const char phase = phaseOf(window, st, parentKey, restoreSeen);
        if (order.empty() || order.back() != phase)
            order += phase;
        const QStringList now = finder.At(window, st, phase);
        met << now;
        if (!counting && now.contains(moment)) {
            closedHere = true;
            std::printf("closing nodes %d\n", window.TreeViewDirs->NodeCount());
            std::fflush(stdout);
            window.close(); // the close box, during this yield
            watch.Start(window);
        }
    });

    const bool goOn = window.Form_Initialize();
    if (counting) {
        for (const QString &m : std::as_const(met))
            std::printf("met: %s\n", qPrintable(m));
        std::printf("order %s\nlisted %s %lld\n", order.c_str(), qPrintable(st.strCurDir),
                    st.DBArr.UpperBound(1));
        std::fflush(stdout);
        if (goOn)
            QTimer::singleShot(0, &window, [&window] { window.close(); });
    } else if (!closedHere) {
        std::printf("moment not reached\n");
        return 2;
    }
    int rc = 0;
    if (goOn)
        rc = window.Closed() ? 0 : app.exec();
    platform::SetYieldHook({});
    for (const QString &t : watch.Report())
        std::printf("touched after the close: %s\n", qPrintable(t));
    std::fflush(stdout);
    reg::CloseStore();
    return rc;
}

struct ChildRun
{
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
    qint64 msAfterClose = -1;
};

} // namespace

class TestCloseAtStartup : public QObject
{
    Q_OBJECT

private:
    // In the build's folder rather than the shared temporary one: the restore
    // opens every folder above it, and what others put there is not ours.
    QTemporaryDir tree_{QCoreApplication::applicationDirPath() +
                        QStringLiteral("/closeatstartup-XXXXXX")};
    QString parentKey_;
    QString lastKey_;
    QStringList savedRecords_;

    // The saved state of an earlier run: the ancestors of the fixture open, the
    // parent collapsed with its subfolders loaded, the last folder inside it.
    void writeSavedState(const QString &configHome)
    {
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        reg::CloseStore();
        {
            reg::Transaction batch;
            for (int i = 0; i < savedRecords_.size(); ++i)
                QVERIFY(RegWrite(recordPath(i + 1), savedRecords_[i], 1));
            QVERIFY(RegWrite(lastDirValue(), lastKey_, 1));
            QCOMPARE(batch.commit(), 0);
        }
        reg::CloseStore();
    }

    ChildRun runChild(const QString &configHome, const QString &moment)
    {
        ChildRun r;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--startup-child"), parentKey_, moment});
        if (!child.waitForStarted())
            return r;
        const auto finished = [&child](int ms) {
            return child.state() == QProcess::NotRunning || child.waitForFinished(ms);
        };
        if (moment == u"count") {
            r.ended = finished(240000);
        } else {
            // Start-up up to the close may take long on a busy machine; from
            // the close on the process has 5 s.
            QElapsedTimer startup;
            startup.start();
            while (!r.out.contains("closing") && child.state() != QProcess::NotRunning &&
                   startup.elapsed() < 240000) {
                child.waitForReadyRead(200);
                r.out += child.readAllStandardOutput();
            }
            QElapsedTimer sinceClose;
            sinceClose.start();
            r.ended = finished(5000);
            r.msAfterClose = sinceClose.elapsed();
        }
        if (!r.ended) {
            child.kill();
            child.waitForFinished();
        }
        r.out += child.readAllStandardOutput();
        r.err = child.readAllStandardError();
        r.status = child.exitStatus();
        r.code = child.exitCode();
        return r;
    }

    // The store after a run: records 1..n, each whole, every parent before its
    // children, nothing left of the earlier save, the last folder among them.
    void verifyStoreWhole(const QString &configHome, int nodesAtClose)
    {
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        reg::CloseStore();
        for (const char *name : {"LtRW", "SDirs", "SFiles"})
            QVERIFY2(RegExists(SettingsKey() + u'\\' + QLatin1String(name)), name);
        QSet<QString> keys;
        qint64 n = 1;
        for (; RegExists(recordPath(n)); ++n) {
            const QStringList f = SplitTreeRecord(RegRead(recordPath(n)).toString());
            QVERIFY2(f.size() == 6, qPrintable(RegRead(recordPath(n)).toString()));
            QVERIFY(f[1] == u"0" || f[1] == u"4");
            QVERIFY(f[5] == u"0" || f[5] == u"1");
            if (f[1] == u"4")
                QVERIFY2(keys.contains(f[0]), qPrintable(f[0]));
            QVERIFY2(!keys.contains(f[2]), qPrintable(f[2]));
            keys.insert(f[2]);
        }
        // The tree as it stood when the window was closed.
        QCOMPARE(n - 1, qint64(nodesAtClose));
        for (qint64 m = n; m <= savedRecords_.size() + 1; ++m)
            QVERIFY2(!RegExists(recordPath(m)), "a record of the earlier save is left");
        if (RegExists(lastDirValue()))
            QVERIFY(keys.contains(RegRead(lastDirValue()).toString()));
        reg::CloseStore();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tree_.isValid());
        const QString root = QDir(tree_.path()).canonicalPath();
        const QString parent = root + QStringLiteral("/parent");
        for (int i = 0; i < kSubFolders; ++i)
            QVERIFY(QDir().mkpath(parent + u'/' + subName(i)));
        const QString last = parent + u'/' + subName(kLastFolder);
        for (int i = 0; i < kFilesListed; ++i) {
            QFile f(last + QStringLiteral("/f%1.txt").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        parentKey_ = parent + u'/';
        lastKey_ = last + u'/';

        // "/" and every folder down to the fixture's root open; the parent
        // collapsed, its subfolders loaded one level ahead.
        QString key = QStringLiteral("/");
        savedRecords_ << EncodeTreeRecord(
            NodeRecord(false, QString(), key, key, QStringLiteral("Fixed"), true));
        for (const QString &part : root.split(u'/', Qt::SkipEmptyParts)) {
            const QString child = key + part + u'/';
            savedRecords_ << EncodeTreeRecord(
                NodeRecord(true, key, child, part, QStringLiteral("CF"), true));
            key = child;
        }
        savedRecords_ << EncodeTreeRecord(NodeRecord(
            true, key, parentKey_, QStringLiteral("parent"), QStringLiteral("CF"), false));
        for (int i = 0; i < kSubFolders; ++i)
            savedRecords_ << EncodeTreeRecord(NodeRecord(true, parentKey_,
                                                         parentKey_ + subName(i) + u'/', subName(i),
                                                         QStringLiteral("CF"), false));
    }

    void closeAtEveryStageOfStartup()
    {
        // An undisturbed start-up first: it shows the stages and their yields.
        QTemporaryDir countHome;
        writeSavedState(countHome.path());
        const ChildRun count = runChild(countHome.path(), QStringLiteral("count"));
        QVERIFY2(count.ended && count.status == QProcess::NormalExit && count.code == 0,
                 count.err.constData());
        QVERIFY2(count.out.contains("order SDRVL\n"), count.out.constData());
        QVERIFY2(count.out.contains("listed " + lastKey_.toUtf8() + ' ' +
                                    QByteArray::number(kFilesListed) + '\n'),
                 count.out.constData());
        for (const QString &m : moments())
            QVERIFY2(count.out.contains("met: " + m.toUtf8() + '\n'), count.out.constData());

        QStringList failures;
        for (const QString &moment : moments()) {
            QTemporaryDir home;
            writeSavedState(home.path());
            const ChildRun r = runChild(home.path(), moment);
            const QString what = QStringLiteral("close at %1: ").arg(moment);
            if (!r.ended) {
                failures << what + QStringLiteral("still running 5 s after the close");
                continue;
            }
            qInfo("close at %s: ended %lld ms after the close", qPrintable(moment), r.msAfterClose);
            if (r.status != QProcess::NormalExit || r.code != 0) {
                failures << what + QStringLiteral("exit code %1 (%2)")
                                       .arg(r.code)
                                       .arg(QString::fromUtf8(r.out + r.err).trimmed());
                continue;
            }
            for (const QByteArray &line : r.out.split('\n'))
                if (line.startsWith("touched") || line.startsWith("message after"))
                    failures << what + QString::fromUtf8(line);
            const QList<QByteArray> closing =
                r.out.mid(r.out.indexOf("closing")).split('\n').first().split(' ');
            QCOMPARE(closing.size(), 3);
            verifyStoreWhole(home.path(), closing.at(2).toInt());
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);
    QApplication app(argc, argv);
    TestCloseAtStartup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_closeatstartup.moc"
