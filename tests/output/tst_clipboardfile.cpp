/*
 * Tests the list output: copying the grid's rows to the clipboard as tab-separated text, and
 * saving them as a semicolon-separated list file with its fallback folders, messages and deletion.
 * Each test fills a ProgramState's DBArr from fixture rows and compares the result with
 * expectedText, which builds the lines that sampleRows must produce. MsgBoxRecorder captures
 * message boxes instead of showing them. Refresh callbacks are counted to check how often a
 * refresh is asked for. For the permission case the executable re-runs itself with --save-child as
 * an unprivileged user, and main dispatches on that flag before the test runner starts.
 */
#include "StoreFixture.h"
#include "app/ProgramState.h"
#include "output/ClipboardAndFile.h"
#include "output/ListText.h"
#include "platform/EventYield.h"
#include "platform/Regional.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using testfixture::Row;

namespace {
const QDateTime kArchiveTime(QDate(2003, 2, 1), QTime(8, 0, 5));
const QDateTime kNotesTime(QDate(2003, 9, 9), QTime(14, 35, 12));
const QDateTime kMidnight(QDate(2004, 1, 31), QTime(0, 0, 0));

// A folder, a file, the list file's own row, a list file found in a
// subfolder (kept), and a name holding the separators.
std::vector<Row> sampleRows()
{
    // Sizes are in bytes, and nullopt marks a folder, which has no size.
    return {
        {"", "Archive", std::nullopt, kArchiveTime},
        {"", "notes.txt", 1280, kNotesTime},
        {"", "  DirListFile.txt", 77, kNotesTime},
        {"Sub/", "  DirListFile.txt", 0, kMidnight},
        {"", "odd;name\twith tab", 3 * 1024 * 1024, kNotesTime},
    };
}

// Builds the output expected for sampleRows, with sep between fields and CRLF after each line.
// Folders get a leading space and "Directory" in the size column. Sizes are in KB, so 1280 bytes
// give 1.25 and 3*1024*1024 give 3072. The list file's row at the root is left out, while the one
// in Sub/ stays with its folder prepended. Separators inside a name are not escaped.
QString expectedText(QChar sep)
{
    const auto line = [sep](const QString &a, const QDateTime &t, const QString &c) {
        return a + sep + platform::DateTimeText(t) + sep + c + QStringLiteral("\r\n");
    };
    return line(QStringLiteral(" Archive"), kArchiveTime, QStringLiteral("Directory")) +
           line(QStringLiteral("notes.txt"), kNotesTime, platform::FormatStandard(1.25)) +
           line(QStringLiteral("Sub/  DirListFile.txt"), kMidnight, platform::FormatStandard(0)) +
           line(QStringLiteral("odd;name\twith tab"), kNotesTime, platform::FormatStandard(3072));
}

// Returns "<missing>" when the file cannot be opened, so a missing file never compares equal to an
// expected empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// In a child process, as a user who may not write the listed folder nor the
// program's folder: saves the sample list and prints the fallback folders,
// the messages and where the file went.
// argv: --save-child <listed folder> <program folder>
int saveChild(int argc, char **argv)
{
    // Only a QCoreApplication: the child uses no clipboard or widgets.
    QCoreApplication app(argc, argv);
    ProgramState st;
    testfixture::fill(st.DBArr, sampleRows());
    testsupport::MsgBoxRecorder boxes;
    // All fallbacks are printed, the first included, so the parent can check their order and the
    // documents and home folders derived from the environment it set.
    const QStringList fallbacks = ListFileFallbackFolders();
    for (const QString &f : fallbacks)
        std::printf("fallback: %s\n", qPrintable(f));
    // The program's folder stands in for the installed one; the others are the user's own.
    SaveListFile(st, QString::fromLocal8Bit(argv[2]), {},
                 QStringList{QString::fromLocal8Bit(argv[3])} + fallbacks.mid(1));
    for (const QString &t : boxes.texts())
        std::printf("box: %s\n", qPrintable(t));
    // strListFile holds the path last tried, which the parent compares with where the file
    // actually went.
    std::printf("list file: %s\n", qPrintable(st.strListFile));
    // Returns 0 even when saving failed; the outcome is judged from the printed lines.
    return 0;
}
} // namespace

// Each slot builds its own ProgramState. tmp_ lives for the whole run, so folders made by dir()
// under the same name, such as "program", are shared across slots.
class TestClipboardFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp_;
    // Creates the subfolder if needed and returns it with a trailing slash, because callers append
    // ListFileName() directly to it.
    QString dir(const QString &name)
    {
        QDir(tmp_.path()).mkpath(name);
        return QDir(tmp_.path()).filePath(name) + u'/';
    }

private Q_SLOTS:
    void dateTextMatchesRegionalFormat_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::newRow("afternoon") << kNotesTime;
        QTest::newRow("midnight") << kMidnight;
        QTest::newRow("one second past midnight") << QDateTime(QDate(2004, 1, 31), QTime(0, 0, 1));
        QTest::newRow("last second of a day") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59));
        QTest::newRow("summer") << QDateTime(QDate(2021, 7, 4), QTime(12, 30, 0));
        QTest::newRow("winter") << QDateTime(QDate(2021, 1, 4), QTime(12, 30, 0));
    }

    void dateTextMatchesRegionalFormat()
    {
        QFETCH(QDateTime, t);
        DateTextCache cache;
        QString out;
        // Append takes seconds since the epoch and appends the formatted date-time to out.
        cache.Append(out, t.toSecsSinceEpoch());
        cache.Append(out, t.toSecsSinceEpoch()); // the second comes from the cache
        const QString once = platform::DateTimeText(t.toSecsSinceEpoch());
        // Cached and fresh text must agree, so both appends together equal the uncached text
        // twice.
        QCOMPARE(out, once + once);
    }

    void copyToClipboard()
    {
        ProgramState st;
        testfixture::fill(st.DBArr, sampleRows());
        bool busyDuringYield = false;
        // The hook runs at each event yield during the copy and records whether bBusy was set at
        // any of them.
        platform::SetYieldHook([&] { busyDuringYield = busyDuringYield || st.bBusy; });
        CopyToClipboard(st);
        // Cleared before the checks, so a failing comparison cannot leave behind a hook that
        // refers to this frame's locals.
        platform::SetYieldHook({});
        // The clipboard text uses tabs as separators.
        QCOMPARE(QGuiApplication::clipboard()->text(), expectedText(u'\t'));
        QVERIFY2(busyDuringYield, "a refresh must be held off while the copy yields");
        QVERIFY(!st.bBusy);
    }

    void saveListFile()
    {
        ProgramState st;
        testfixture::fill(st.DBArr, sampleRows());
        const QString folder = dir(QStringLiteral("listed"));
        // An older, longer list file is replaced as a whole.
        QFile old(folder + ListFileName());
        old.open(QIODevice::WriteOnly);
        // 100000 bytes, longer than the new list, so any tail left over would break the exact
        // comparison below.
        old.write(QByteArray(100000, 'x'));
        old.close();

        testsupport::MsgBoxRecorder boxes;
        int refreshes = 0;
        // The listed folder is writable, so the program folder is not needed and no message is
        // expected.
        SaveListFile(st, folder, [&] { ++refreshes; }, {dir(QStringLiteral("program"))});
        QCOMPARE(st.strListFile, folder + QStringLiteral("  DirListFile.txt"));
        QCOMPARE(readAll(st.strListFile), expectedText(u';').toUtf8());
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(refreshes, 1);
        QVERIFY(!st.bBusy);
        // Hidden files count too, so no temporary or backup file may remain beside the list file.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ListFileName()});
    }

    void onlyTheListFile()
    {
        ProgramState st;
        // The only row is the list file at the root, which the output skips, so there is nothing
        // to write.
        testfixture::fill(st.DBArr, {{"", "  DirListFile.txt", 10, kNotesTime}});
        CopyToClipboard(st);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        const QString folder = dir(QStringLiteral("alone"));
        SaveListFile(st, folder, {}, {dir(QStringLiteral("program"))});
        // The file is still written, but empty, so readAll returns no bytes rather than the
        // missing marker.
        QCOMPARE(readAll(st.strListFile), QByteArray());
    }

    void savedInProgramFolder()
    {
        // Not even root may create files in /proc.
        ProgramState st;
        testfixture::fill(st.DBArr, sampleRows());
        const QString program = QDir(tmp_.path()).filePath(QStringLiteral("prog"));
        QDir().mkpath(program);
        testsupport::MsgBoxRecorder boxes;
        int refreshes = 0;
        // /proc/ refuses the new file, so the save falls back to the program folder, and a message
        // names the path used.
        SaveListFile(st, QStringLiteral("/proc/"), [&] { ++refreshes; }, {program});
        const QString path = program + QStringLiteral("/  DirListFile.txt");
        QCOMPARE(st.strListFile, path);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("File list saved in: ") + path});
        QCOMPARE(readAll(path), expectedText(u';').toUtf8());
        QCOMPARE(refreshes, 1);
    }

    void bothFoldersFail()
    {
        ProgramState st;
        testfixture::fill(st.DBArr, sampleRows());
        testsupport::MsgBoxRecorder boxes;
        int refreshes = 0;
        // Both the listed folder and the single fallback refuse the write.
        SaveListFile(st, QStringLiteral("/proc/"), [&] { ++refreshes; },
                     {QStringLiteral("/proc/sys")});
        QCOMPARE(boxes.calls.size(), 1);
        const QString text = boxes.calls.first().text;
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.startsWith(QStringLiteral("File list saved")), qPrintable(text));
        // strListFile keeps the last path tried, even though nothing was written there.
        QCOMPARE(st.strListFile, QStringLiteral("/proc/sys/  DirListFile.txt"));
        // No refresh is asked for when nothing was saved.
        QCOMPARE(refreshes, 0);
        QVERIFY(!QFile::exists(st.strListFile));
        QVERIFY(!st.bBusy);
    }

    // Installed, the program's folder is not the user's to write: the list
    // file goes to the documents folder (XDG), else home, and the message says where.
    void fallbackForAUserWhoCannotWriteEither_data()
    {
        QTest::addColumn<bool>("documentsWritable");
        QTest::addColumn<bool>("homeWritable");
        QTest::addColumn<QString>("savedIn"); // below home; empty: nowhere
        QTest::newRow("documents") << true << true << "/Dokumente/  DirListFile.txt";
        QTest::newRow("home") << false << true << "/  DirListFile.txt";
        // An empty savedIn means every candidate folder is read-only for the child.
        QTest::newRow("nowhere") << false << false << "";
    }

    void fallbackForAUserWhoCannotWriteEither()
    {
        QFETCH(bool, documentsWritable);
        QFETCH(bool, homeWritable);
        QFETCH(QString, savedIn);
        // A fresh root for each data row, because the permissions set on it differ per row.
        QTemporaryDir root;
        const QString r = root.path();
        for (const char *d : {"listed", "program", "home/.config", "home/Dokumente"})
            QVERIFY(QDir().mkpath(r + u'/' + QLatin1String(d)));
        const QString home = r + QStringLiteral("/home");
        const QString docs = home + QStringLiteral("/Dokumente");
        {
            // With XDG_CONFIG_HOME set below, this file makes the child's documents folder
            // home/Dokumente.
            QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        }
        const auto mode = [](const QString &path, QFileDevice::Permissions p) {
            return QFile::setPermissions(path, p);
        };
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        const auto everyone =
            readOnly | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Writable again at the end, so that the folder can be removed.
        const auto restore = qScopeGuard([&] {
            for (const char *d : {"listed", "program", "home", "home/Dokumente"})
                mode(r + u'/' + QLatin1String(d), everyone);
        });
        // The root stays writable for its owner, the test, but not for others, so the unprivileged
        // child cannot create files in it.
        QVERIFY(mode(r, readOnly | QFileDevice::WriteOwner));
        QVERIFY(mode(r + QStringLiteral("/listed"), readOnly));
        QVERIFY(mode(r + QStringLiteral("/program"), readOnly));
        // Documents and home are set independently. This gives the three rows: documents when it
        // is writable, otherwise home, otherwise nowhere.
        QVERIFY(mode(docs, documentsWritable ? everyone : readOnly));
        QVERIFY(mode(home, homeWritable ? everyone : readOnly));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        child.setProcessEnvironment(env);
        // Root writes anywhere: the child runs as an unprivileged user.
        const auto [program, args] = testsupport::UnprivilegedCommand(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--save-child"), r + QStringLiteral("/listed/"),
             r + QStringLiteral("/program")});
        child.start(program, args);
        // Waits up to 60 s, so a hanging child fails here instead of blocking the run.
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        // The child's stderr is added to the failure message, so a failure to start as another
        // user is visible.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 (out + child.readAllStandardError()).constData());

        // Both fallbacks are listed in every row, whatever their permissions.
        QVERIFY2(out.contains("fallback: " + docs.toUtf8() + '\n'), out.constData());
        QVERIFY2(out.contains("fallback: " + home.toUtf8() + '\n'), out.constData());
        if (savedIn.isEmpty()) {
            // Exactly one message, the system's permission error, and no file in any of the four
            // folders.
            QCOMPARE(out.count("box: "), 1);
            QVERIFY2(out.contains("box: Permission denied\n"), out.constData());
            for (const QString &d : {QStringLiteral("/listed"), QStringLiteral("/program"),
                                     QStringLiteral("/home"), QStringLiteral("/home/Dokumente")})
                QVERIFY(!QFile::exists(r + d + u'/' + ListFileName()));
        } else {
            const QByteArray path = (home + savedIn).toUtf8();
            // The whole output is compared. This fixes the fallback order as program folder,
            // documents, home, followed by one success message naming the same path that
            // strListFile holds.
            QCOMPARE(out, "fallback: " + QCoreApplication::applicationDirPath().toUtf8() +
                              "\nfallback: " + docs.toUtf8() + "\nfallback: " + home.toUtf8() +
                              "\nbox: File list saved in: " + path + "\nlist file: " + path + '\n');
            QCOMPARE(readAll(QString::fromUtf8(path)), expectedText(u';').toUtf8());
        }
    }

    void listedFolderIsProgramFolder()
    {
        ProgramState st;
        testfixture::fill(st.DBArr, sampleRows());
        const QString program = QDir(tmp_.path()).filePath(QStringLiteral("self"));
        QDir().mkpath(program);
        testsupport::MsgBoxRecorder boxes;
        // The listed folder and the program folder are the same, and saving where asked shows no
        // message.
        SaveListFile(st, program + u'/', {}, {program});
        QVERIFY(boxes.calls.isEmpty());
        QVERIFY(QFile::exists(program + QStringLiteral("/  DirListFile.txt")));
    }

    void deleteListFile()
    {
        ProgramState st;
        testfixture::fill(st.DBArr, sampleRows());
        const QString a = dir(QStringLiteral("A"));
        const QString b = dir(QStringLiteral("B"));
        QFile bFile(b + ListFileName());
        bFile.open(QIODevice::WriteOnly);
        bFile.close();

        // Saving in A makes A's file the one that strListFile points to.
        SaveListFile(st, a, {}, {dir(QStringLiteral("program"))});
        QVERIFY(QFile::exists(a + ListFileName()));
        testsupport::MsgBoxRecorder boxes;
        int refreshes = 0;
        // B is listed by now: the file saved in A goes, B's stays.
        DeleteListFile(st, b, [&] { ++refreshes; });
        // DeleteListFile removes the file recorded in strListFile, not the one in the folder
        // passed to it.
        QVERIFY(!QFile::exists(a + ListFileName()));
        QVERIFY(QFile::exists(b + ListFileName()));
        QCOMPARE(refreshes, 1);
        // Again, with nothing left to delete: no report, still a refresh.
        DeleteListFile(st, b, [&] { ++refreshes; });
        // A missing file is not reported, yet the refresh still happens.
        QCOMPARE(refreshes, 2);
        QVERIFY(boxes.calls.isEmpty());

        // Before any save of the run it aims at the listed folder's file.
        ProgramState fresh;
        // With strListFile empty, the path is built from the folder passed in, stored, and that
        // file deleted.
        DeleteListFile(fresh, b, {});
        QCOMPARE(fresh.strListFile, b + ListFileName());
        QVERIFY(!QFile::exists(b + ListFileName()));
    }

    void longListsWhole()
    {
        // Far past any 16-bit row counter.
        ProgramState st;
        // The last row, number 100000, must come out as file100000.txt with 2 KB, so the text
        // reaches the final row.
        testfixture::fillMany(st.DBArr, 100000);
        CopyToClipboard(st);
        QString text = QGuiApplication::clipboard()->text();
        // One CRLF per row: all 100000 lines are present, none lost to a counter wrapping at
        // 65536.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 100000);
        QVERIFY(text.endsWith(QStringLiteral("file100000.txt\t") +
                              platform::DateTimeText(st.DBArr.MTimeSecs(100000)) + u'\t' +
                              platform::FormatStandard(2) + QStringLiteral("\r\n")));
        SaveListFile(st, dir(QStringLiteral("long")), {}, {dir(QStringLiteral("program"))});
        // The file must equal the clipboard text with semicolons for tabs; replace changes text in
        // place.
        QCOMPARE(readAll(st.strListFile), text.replace(u'\t', u';').toUtf8());
    }
};

int main(int argc, char **argv)
{
    // Four arguments: program, flag, listed folder and program folder. The check comes before
    // QGuiApplication is created, so the child needs no display.
    if (argc == 4 && qstrcmp(argv[1], "--save-child") == 0)
        return saveChild(argc, argv);
    QGuiApplication app(argc, argv);
    TestClipboardFile tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_clipboardfile.moc"
