// File names that are not UTF-8 (and other awkward names) through the whole
// program against real folders: scan, tree, open, tree state, list file,
// clipboard and mail. Exact bytes wherever a file is acted on or bytes are
// written; U+FFFD per foreign byte wherever text is shown or handed on.

#include "filelist/FileListTestMain.h"
#include "output/RecordingHandler.h"
#include "settings/RegistryTestUtil.h"
#include "support/StoredSettings.h"
#include "tree/TreeTestUtil.h"

#include "filelist/FileGrid.h"
#include "filelist/GridEvents.h"
#include "filelist/ListRefresh.h"
#include "output/ClipboardAndFile.h"
#include "output/MailSession.h"
#include "platform/FileNames.h"
#include "settings/SettingsLoad.h"
#include "settings/TreeState.h"
#include "settings/modRegistry.h"
#include "support/ListWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QSet>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace treetest;
using platform::DecodeFileName;
using testsupport::storedRecords;
using testsupport::storedValue;

namespace {

// 250 'n' bytes, one byte that is not UTF-8 and ".txt" make 255 bytes in all. Its shown cell keeps
// the 250 n's with a single U+FFFD.
const QByteArray kLong255 = QByteArray(250, 'n') + "\xff.txt";
// 251 + 4 = 255 bytes of plain ASCII: the same length as kLong255 with no foreign byte, so the
// clipboard must carry it whole.
const QByteArray kLongUtf8 = QByteArray(251, 'u') + ".txt";

// The files in the fixture's top folder, as bytes.
QList<QByteArray> topFiles()
{
    // The setup writes each name here, and the scan, open and list-file checks loop over it.
    // Besides foreign bytes it holds a tab, a CR and an LF, a semicolon (the list file's field
    // separator) and a leading dash.
    return {"caf\xe9.txt",
            "\xff.txt",
            "\xef\xbf\xbd.txt", // a real U+FFFD: shows like the one above
            "\xef\xbb\xbf"
            "bom.txt",
            "tab\there.txt",
            "semi;colon.txt",
            "-dash.txt",
            "cr\rlf\n.txt",
            kLong255,
            kLongUtf8};
}

// 2003-09-09 14:35:12 local time: every file gets it, so lines can be pinned.
qint64 fixtureTime()
{
    // The time is built as local time, so the list file's date text matches whatever the machine's
    // time zone.
    return QDateTime(QDate(2003, 9, 9), QTime(14, 35, 12)).toSecsSinceEpoch();
}

void setTime(const QByteArray &path)
{
    // Index 0 is the access time and index 1 the modification time. Flag 0 follows symlinks.
    const struct timespec t[2] = {{fixtureTime(), 0}, {fixtureTime(), 0}};
    // The raw byte path goes straight to the system call, so no text decoding can change which
    // file is touched.
    QVERIFY(::utimensat(AT_FDCWD, path.constData(), t, 0) == 0);
}

void writeFile(const QByteArray &path, const QByteArray &content)
{
    // Creates or truncates the file by its exact bytes.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    // A short write fails the test. QVERIFY and QCOMPARE in a helper only return from the helper;
    // the caller goes on after the failure is recorded.
    QCOMPARE(::write(fd, content.constData(), std::size_t(content.size())),
             ssize_t(content.size()));
    ::close(fd);
    // The time is set after writing because the write itself moves the modification time.
    setTime(path);
}

void makeFolder(const QByteArray &path)
{
    // Fails if the folder already exists, so initTestCase may build the fixture only once.
    QVERIFY2(::mkdir(path.constData(), 0755) == 0, path.constData());
}

bool existsBytes(const QByteArray &path)
{
    struct stat s;
    // lstat does not follow a final symlink, so a dangling link still counts as existing.
    return ::lstat(path.constData(), &s) == 0;
}

QByteArray readBytes(const QByteArray &path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (fd < 0)
        return QByteArray();
    char buf[4096];
    ssize_t n;
    // Reads in 4096-byte chunks until end of file or an error.
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}

// The stored bytes of every row's relative path.
QSet<QByteArray> rowBytes(const FileRowStore &store)
{
    QSet<QByteArray> out;
    // Rows run from 1 to UpperBound(1). The set drops order and any duplicate paths.
    for (qint64 r = 1; r <= store.UpperBound(1); ++r)
        out.insert(store.RelativePathBytes(r));
    return out;
}

QStringList nameCells(const FileRowStore &store)
{
    QStringList out;
    // Unlike rowBytes, keeps row order and duplicates, so shown names that collide can be counted.
    for (qint64 r = 1; r <= store.UpperBound(1); ++r)
        out << store.NameCell(r);
    return out;
}

qint64 rowOf(const FileRowStore &store, const QByteArray &relBytes)
{
    for (qint64 r = 1; r <= store.UpperBound(1); ++r)
        if (store.RelativePathBytes(r) == relBytes)
            return r;
    // -1 means no row holds those bytes. Otherwise the first match wins.
    return -1;
}

// A window listing files and folders, without subfolders.
struct Window : testsupport::ListWindow
{
    Window() : ListWindow(DirsToo | Hidden) {}
};

} // namespace

class TestByteNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TempXdg> xdg_;
    // The fixture tree lives here. It is built once for all tests and removed byte-wise in
    // cleanupTestCase.
    std::unique_ptr<QTemporaryDir> tmp_;
    // Recreated around each test, so texts() only holds the message boxes of the current test.
    // Each test expects it empty.
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;
    // The recording handler's log. Each open appends the path it got, then "\nEND\n".
    QString record_;
    QString root_;     // the fixture's top folder (ASCII), no trailing "/"
    QByteArray rootB_; // the same as bytes
    // Built with DecodeFileName, the program's exact form, not the shown form with U+FFFD. The
    // tree keys and strCurDir are compared against it.
    QString dff_;      // the folder d\xff in the exact form, with trailing "/"

private Q_SLOTS:
    void initTestCase()
    {
        xdg_ = std::make_unique<testsupport::TempXdg>();
        testhandler::isolateSystemApps(*xdg_);
        record_ = testhandler::installRecordingHandler(*xdg_, QStringLiteral("rec-text"),
                                                       {QStringLiteral("text/plain")},
                                                       QStringLiteral("%f"));
        reg::CloseStore();
        QVERIFY(reg::StorePath().startsWith(xdg_->configHome()));

        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        root_ = tmp_->path();
        rootB_ = platform::EncodeFileName(root_);
        for (const char *d : {"a", "d\xff", "d\xfe", "z"})
            makeFolder(rootB_ + '/' + d);
        makeFolder(rootB_ + "/d\xff/s\xfe");
        writeFile(rootB_ + "/d\xff/in\xff.txt", "inner ff\n");
        writeFile(rootB_ + "/d\xfe/x.txt", "inner fe\n");
        for (const QByteArray &n : topFiles())
            writeFile(rootB_ + '/' + n, "plain text of " + n.toHex() + '\n');
        // Folder times are set last, because adding entries to a folder updates its modification
        // time.
        for (const char *d : {"a", "d\xff/s\xfe", "d\xff", "d\xfe", "z"})
            setTime(rootB_ + '/' + d);
        dff_ = root_ + u'/' + DecodeFileName("d\xff") + u'/';
    }

    void cleanupTestCase()
    {
        // The store is closed before the files are removed.
        reg::CloseStore();
        // Qt's own removal goes through decoded names and misses these.
        ::nftw(
            rootB_.constData(),
            [](const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
        // By now the folder is gone, so the QTemporaryDir destructor finds nothing left to remove.
        tmp_.reset();
        xdg_.reset();
    }

    void init() { boxes_ = std::make_unique<testsupport::MsgBoxRecorder>(); }
    void cleanup() { boxes_.reset(); }

    void scanKeepsBytesShowsReplacement()
    {
        Window w;
        w.list(root_ + u'/');
        QSet<QByteArray> expected{"a", "d\xff", "d\xfe", "z"};
        for (const QByteArray &n : topFiles())
            expected.insert(n);
        // The scan must keep every name's bytes, including the two names that show alike.
        QCOMPARE(rowBytes(w.st.DBArr), expected);
        const QStringList cells = nameCells(w.st.DBArr);
        // Two cells: "\xff.txt" and the real U+FFFD name, which show the same.
        QCOMPARE(cells.count(QStringLiteral("\uFFFD.txt")), 2);
        QCOMPARE(cells.count(QStringLiteral(" d\uFFFD")), 2);
        QVERIFY(cells.contains(QStringLiteral("caf\uFFFD.txt")));
        QVERIFY(cells.contains(QStringLiteral("\uFEFFbom.txt")));
        QVERIFY(cells.contains(QStringLiteral("cr\rlf\n.txt")));
        QVERIFY(cells.contains(QString(250, u'n') + QStringLiteral("\uFFFD.txt")));
        // What the grid shows is the cell.
        const QAbstractItemModel *m = w.f.FileGrid->model();
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 0).data().toString();
        // Column 0 of the grid model gives the same strings as NameCell, in the same row order.
        QCOMPARE(shown, cells);

        // The folder d\xff lists its own entries; the status bar shows it as text.
        w.list(dff_);
        QCOMPARE(rowBytes(w.st.DBArr), (QSet<QByteArray>{"in\xff.txt", "s\xfe"}));
        // The status bar shows the folder in its shown form, with U+FFFD.
        QVERIFY2(w.f.StatusBarText().startsWith(root_ + QStringLiteral("/d\uFFFD/")),
                 qPrintable(w.f.StatusBarText()));

        // All subfolders: paths below keep their bytes too.
        w.st.bSubDirs = true;
        w.list(root_ + u'/');
        QVERIFY(rowBytes(w.st.DBArr).contains("d\xff/in\xff.txt"));
        QVERIFY(rowBytes(w.st.DBArr).contains("d\xfe/x.txt"));
        QVERIFY(rowBytes(w.st.DBArr).contains("d\xff/s\xfe"));
        QCOMPARE(boxes_->texts(), QStringList{});
    }

    void treeShowsEveryFolder()
    {
        Form w;
        w.st.bShowFiles = true;
        w.st.bShowDirs = true;
        addDrives(w.f, {root_});
        QTreeWidgetItem *drive = node(w.f, root_);
        QVERIFY(drive);
        w.f.TreeViewDirs->SetExpanded(drive, true);
        QCOMPARE(childTexts(drive), (QStringList{"a", "d\uFFFD", "d\uFFFD", "z"}));
        QSet<QString> keys;
        for (int i = 0; i < drive->childCount(); ++i)
            keys.insert(DirTree::Key(drive->child(i)));
        const QString r = root_ + u'/';
        QCOMPARE(keys,
                 (QSet<QString>{r + "a/", dff_, r + DecodeFileName("d\xfe") + u'/', r + "z/"}));

        // A click lists the folder itself and marks its node.
        QVERIFY(node(w.f, dff_));
        click(w.f, node(w.f, dff_));
        QCOMPARE(w.st.strCurDir, dff_);
        // After the click, DropHighlight must be the d\xff node found by key, not a node matched
        // by shown text.
        QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, dff_));
        QCOMPARE(rowBytes(w.st.DBArr), (QSet<QByteArray>{"in\xff.txt", "s\xfe"}));

        // Expanding and collapsing it work by its key.
        const QString sub = dff_ + DecodeFileName("s\xfe") + u'/';
        node(w.f, dff_)->setExpanded(true);
        QCOMPARE(childTexts(node(w.f, dff_)), QStringList{"s\uFFFD"});
        QVERIFY(node(w.f, sub));
        // Collapsing and expanding the root again must rebuild the same four children.
        node(w.f, root_)->setExpanded(false);
        node(w.f, root_)->setExpanded(true);
        QCOMPARE(childTexts(node(w.f, root_)), (QStringList{"a", "d\uFFFD", "d\uFFFD", "z"}));
        QCOMPARE(boxes_->texts(), QStringList{});
    }

    void openHandsOverExactPath()
    {
        Window w;
        w.list(root_ + u'/');
        QList<QByteArray> names = topFiles();
        for (const QByteArray &name : std::as_const(names)) {
            // The log so far is read first, so only what this open appends is compared.
            const QByteArray before = readBytes(platform::EncodeFileName(record_));
            const qint64 row = rowOf(w.st.DBArr, name);
            QVERIFY2(row > 0, name.toHex().constData());
            FileGrid_DblClick(w.st, &w.f, row);
            const QByteArray expected = rootB_ + '/' + name + "\nEND\n";
            // QTRY_COMPARE polls, because the handler writes the log in its own process some time
            // after the double click.
            QTRY_COMPARE(readBytes(platform::EncodeFileName(record_)).mid(before.size()), expected);
        }
        // The same in a folder whose own name is not UTF-8.
        w.list(dff_);
        const QByteArray before = readBytes(platform::EncodeFileName(record_));
        FileGrid_DblClick(w.st, &w.f, rowOf(w.st.DBArr, "in\xff.txt"));
        QTRY_COMPARE(readBytes(platform::EncodeFileName(record_)).mid(before.size()),
                     rootB_ + "/d\xff/in\xff.txt\nEND\n");
        QCOMPARE(boxes_->texts(), QStringList{});
    }

    void treeStateRoundTrip()
    {
        QMap<QString, NodeInfo> before;
        {
            Form w;
            w.f.LoadSettings();
            w.st.bShowFiles = true;
            addDrives(w.f, {root_});
            click(w.f, node(w.f, root_));
            QVERIFY(node(w.f, dff_));
            node(w.f, dff_)->setExpanded(true);
            click(w.f, node(w.f, dff_));
            before = snapshot(*w.f.TreeViewDirs);
            // The six nodes: the root, its four folders, and s\xfe, loaded by expanding d\xff.
            QCOMPARE(before.size(), 6);
            w.f.close();
        }
        // Foreign bytes as %XX; the UTF-8 records as they always were.
        const QString r = root_ + u'/';
        // Foreign bytes are stored as %XX, so "d\xff" becomes "d%FF" in LastDir.
        QCOMPARE(storedValue(QString(), QStringLiteral("LastDir")), r + "d%FF/");
        const QStringList saved = storedRecords();
        QCOMPARE(saved.size(), 6);
        // Fields: parent key, 4, key, shown text, CF, expanded flag. Only the d%FF record ends in
        // 1.
        QVERIFY(saved.contains(r + "|4|" + r + "a/|a|CF|0"));
        QVERIFY(saved.contains(r + "|4|" + r + "d%FF/|d\uFFFD|CF|1"));
        QVERIFY(saved.contains(r + "|4|" + r + "d%FE/|d\uFFFD|CF|0"));
        QVERIFY(saved.contains(r + "d%FF/|4|" + r + "d%FF/s%FE/|s\uFFFD|CF|0"));

        Form w;
        w.f.LoadSettings();
        w.st.bShowFiles = true;
        addDrives(w.f, {root_});
        LoadTVfromReg(w.f.List());
        QCOMPARE(snapshot(*w.f.TreeViewDirs), before);
        QCOMPARE(w.st.strCurDir, dff_);
        // Only the file row returns here; s\xfe is not listed.
        QCOMPARE(rowBytes(w.st.DBArr), (QSet<QByteArray>{"in\xff.txt"}));
        QCOMPARE(w.f.TreeViewDirs->DropHighlight(), node(w.f, dff_));
        QCOMPARE(boxes_->texts(), QStringList{});
    }

    void listFileClipboardAndMail()
    {
        Window w;
        w.list(root_ + u'/');
        const QString program = root_ + QStringLiteral("/a");

        // The list file: each name's own bytes.
        SaveListFile(w.st, w.st.strCurDir, {}, {program});
        // The list file is named "  DirListFile.txt", with two leading spaces, and sits in the
        // listed folder.
        const QByteArray file = readBytes(rootB_ + "/  DirListFile.txt");
        const QByteArray date = "9/9/2003 2:35:12 PM";
        // Sizes are in KiB rounded to two places. "\xff.txt" holds 14 + 10 hex digits + 1 = 25
        // bytes, and 25/1024 ≈ 0.024 gives 0.02. The 7-byte U+FFFD name gives 29 bytes, ≈ 0.028,
        // so 0.03. Lines end in CRLF.
        QVERIFY(file.contains("\r\n\xff.txt;" + date + ";0.02\r\n"));
        QVERIFY(file.contains("\r\n\xef\xbf\xbd.txt;" + date + ";0.03\r\n"));
        QVERIFY(file.contains("\r\n d\xff;" + date + ";Directory\r\n"));
        // The listing begins with the folder "a", written with a leading space and "Directory" in
        // place of a size.
        QVERIFY(file.startsWith(" a;" + date + ";Directory\r\n"));
        for (const QByteArray &n : topFiles())
            QVERIFY2(file.contains("\n" + n + ';'), n.toHex().constData());

        // A folder whose own name is not UTF-8 gets its list file.
        w.list(dff_);
        SaveListFile(w.st, w.st.strCurDir, {}, {program});
        QCOMPARE(readBytes(rootB_ + "/d\xff/  DirListFile.txt"),
                 " s\xfe;" + date + ";Directory\r\nin\xff.txt;" + date + ";0.01\r\n");
        // Writing the list file into d\xff must not create one in any other folder.
        QVERIFY(!existsBytes(rootB_ + "/a/  DirListFile.txt"));
        DeleteListFile(w.st, w.st.strCurDir, {});
        QVERIFY(!existsBytes(rootB_ + "/d\xff/  DirListFile.txt"));
        QCOMPARE(boxes_->texts(), QStringList{});

        // Clipboard and mail carry text: the shown form, nothing lost otherwise.
        w.list(root_ + u'/');
        CopyToClipboard(w.st);
        const QString clip = QGuiApplication::clipboard()->text();
        const QString dateText = QStringLiteral("9/9/2003 2:35:12 PM");
        // In text both U+FFFD names look the same, and only their sizes (0.02 and 0.03) tell them
        // apart. Fields are tab-separated.
        QVERIFY(clip.contains(QStringLiteral("\n\uFFFD.txt\t") + dateText + "\t0.02\r\n"));
        QVERIFY(clip.contains(QStringLiteral("\n\uFFFD.txt\t") + dateText + "\t0.03\r\n"));
        QVERIFY(clip.contains(QStringLiteral("\ncaf\uFFFD.txt\t")));
        QVERIFY(clip.contains(QStringLiteral("\n\uFEFFbom.txt\t")));
        QVERIFY(clip.contains(QStringLiteral("\ntab\there.txt\t")));
        QVERIFY(clip.contains(QStringLiteral("\n-dash.txt\t")));
        QVERIFY(clip.contains(QStringLiteral("\ncr\rlf\n.txt\t")));
        QVERIFY(clip.contains(u'\n' + QString(251, u'u') + QStringLiteral(".txt\t")));
        // The clipboard text must hold no foreign-byte form at all, only the shown replacement.
        QVERIFY(!platform::HasForeignBytes(clip));
        const QString mail = MailNoteText(w.st.DBArr);
        // The mail lists names alone, so the two alike-showing names appear twice.
        QCOMPARE(mail.count(QStringLiteral("\n\uFFFD.txt\r\n")), 2);
        QVERIFY(mail.contains(QStringLiteral("\r\n d\uFFFD\r\n")));
        QVERIFY(!platform::HasForeignBytes(mail));
        ::unlink((rootB_ + "/  DirListFile.txt").constData());
        QCOMPARE(boxes_->texts(), QStringList{});
    }
};

FILELIST_TEST_MAIN(TestByteNames)
#include "tst_bytenames.moc"
