// The command-line lister against the window: the same folder, pattern,
// subfolder and sort choices give the bytes of the window's Save and Copy and
// the pages of its PDF; CSV and HTML read back with Python; exit codes.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ColumnSort.h"
#include "filelist/ListRefresh.h"
#include "output/ListText.h"
#include "output/SaveAs.h"
#include "platform/EventYield.h"
#include "platform/FileNames.h"
#include "settings/RegistryApi.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 2003-09-09 14:35:12 UTC, and one day per further file.
constexpr qint64 kTime = 1063118112;

// Result of one run of the command-line tool: exit code, raw stdout bytes and stderr as UTF-8
// text.
struct Run
{
    // Stays -1 when the run timed out or did not end normally, so no expected exit code matches
    // it.
    int code = -1;
    QByteArray out;
    QString err;
};

// Runs lystrand-list from LYSTRAND_TEST_BINARY_DIR with this process's environment plus each
// "NAME=value" entry of env; the value is everything after the first "=", e.g. "TZ=Europe/Berlin"
// sets TZ.
Run tool(const QStringList &args, const QStringList &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : env)
        e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(e);
    p.start(qEnvironmentVariable("LYSTRAND_TEST_BINARY_DIR") + QStringLiteral("/lystrand-list"),
            args);
    Run r;
    // After a 120 s timeout nothing is read and code stays -1.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Writes input to a helper program's stdin, closes it so the program sees end of file, and returns
// its stdout.
QByteArray run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// A file by its bytes, with its size and last-write time.
void makeFile(const QByteArray &path, qint64 bytes, qint64 mtime)
{
    // O_TRUNC empties an existing file, so its size comes only from the ftruncate below.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    // Sets the size without writing data, so a file of several MiB costs no writes.
    QVERIFY(::ftruncate(fd, bytes) == 0);
    // Access and modification times both become mtime with zero nanoseconds, so listings show
    // exactly that second.
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    QVERIFY(::futimens(fd, times) == 0);
    ::close(fd);
}

// Creating entries inside this folder later changes its modification time again; only a folder
// left empty keeps the pinned time.
void makeDir(const QByteArray &path, qint64 mtime)
{
    QVERIFY2(::mkdir(path.constData(), 0755) == 0, path.constData());
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
}

// Returns the marker "<missing>" instead of empty bytes when the file cannot be opened, so a
// missing file is not taken for an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// pdftotext of one page, with the page header's date and time taken out.
QString pdfPage(const QString &pdf, int page)
{
    // -raw keeps text in content-stream order, -f and -l pick the single page, and "-" sends the
    // text to stdout.
    QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    // Replaces everything from the header prefix at a line start up to the first "[" with "NOW",
    // so pages printed at different moments compare equal.
    static const QRegularExpression now(QStringLiteral("^Lystrand - [^\\[]*\\["),
                                        QRegularExpression::MultilineOption);
    return text.replace(now, QStringLiteral("Lystrand - NOW ["));
}

int pdfPages(const QString &pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    // Takes the count from pdfinfo's "Pages:" field; -1 when it is absent, as for a file that does
    // not exist.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The window with a list made as the user makes it: the sort chosen by
// header clicks on a listed folder, then the options and pattern set and the
// folder listed again (F5). Rows that tie in the sort column keep the scan's
// order, in the window as in the tool.
struct Window
{
    // f is built from st, so st must be declared first: members are constructed in declaration
    // order.
    ProgramState st;
    frmLystrand f{st};
    Window(const QString &folder, const QString &pattern, bool subDirs, bool dirs, bool files,
           int sortCol, bool desc)
    {
        st.bShowDirs = true;
        st.bShowFiles = true;
        st.strCurDir = folder;
        FillFileGrid(f.List(), folder);
        // sortCol is 1-based (1 name, 2 date, 3 size, as kSortKeys orders them) while the click
        // takes a 0-based column. Name ascending is the starting sort, so column 1 needs no click;
        // a click on another column sorts it ascending, and a further click on the same column
        // makes it descending.
        if (sortCol != 1)
            FileGrid_HeadClick(f.List(), sortCol - 1);
        if (desc)
            FileGrid_HeadClick(f.List(), sortCol - 1);
        // Options and pattern change only after the sort is set; the second fill applies them and
        // keeps the sort the clicks chose.
        st.bShowDirs = dirs;
        st.bShowFiles = files;
        st.bSubDirs = subDirs;
        f.txtPattern->setText(pattern);
        FillFileGrid(f.List(), folder);
    }
    // Looks up a File menu action by its key in the window.
    QAction *fileMenu(const char *key) { return f.MenuAction(QStringLiteral("File"), key); }

    // "Save as..." through its dialog: the user types a name and picks a format.
    void saveAs(const QString &path, int filter)
    {
        // The dialog is modal, so it is answered from a zero-delay timer that fires inside the
        // dialog's event loop once trigger() has opened it.
        bool answered = false;
        QTimer::singleShot(0, &f, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("saveAsDialog"));
            // The dialog must open in the listed folder; strCurDir ends in "/", so one is appended
            // to the compared path.
            QCOMPARE(QDir(dialog->directory()).absolutePath() + u'/', st.strCurDir);
            // filter is an index into SaveAsFilters().
            dialog->selectNameFilter(SaveAsFilters().at(filter));
            dialog->selectFile(path);
            answered = true;
            // A direct call to accept closes the dialog at once, inside this callback, so
            // trigger() can return.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        fileMenu("SaveAs")->trigger();
        // answered stays false when trigger() returned without the timer having run its checks.
        QVERIFY(answered);
    }
};

// Indexed by the 1-based sortCol; every sortCol the cases pass is 1, 2 or 3.
const char *kSortKeys[] = {"", "name", "date", "size"};

// Builds the tool command line matching a Window built from the same arguments: -s names the sort
// column, each true flag adds its option, and the folder comes last.
QStringList toolArgs(const QString &folder, const QString &pattern, bool subDirs, bool dirs,
                     bool files, int sortCol, bool desc, const QString &format)
{
    QStringList a{QStringLiteral("-p"),       pattern,
                  QStringLiteral("-s"),       QString::fromLatin1(kSortKeys[sortCol]),
                  QStringLiteral("--format"), format};
    if (subDirs)
        a << QStringLiteral("-r");
    if (dirs)
        a << QStringLiteral("--dirs");
    if (files)
        a << QStringLiteral("--files");
    if (desc)
        a << QStringLiteral("--desc");
    return a << folder;
}

} // namespace

// Each case compares the tool with the window on fixture folders under tmp_; xdg_ points the XDG
// paths into a private tree for the whole test program.
class TestLystrandList : public QObject
{
    Q_OBJECT

    testsupport::TempXdg xdg_;
    QTemporaryDir tmp_;
    QString root_; // the fixture folder, with a trailing "/"

private Q_SLOTS:
    void initTestCase()
    {
        // One zone for this process and the tool's: the pinned times hold anywhere.
        qputenv("TZ", "UTC");
        ::tzset();
        root_ = tmp_.path() + QStringLiteral("/list/");
        const QByteArray r = QFile::encodeName(root_);
        // Each entry gets its own day offset from kTime, so a date sort has no ties; the names
        // take in a ";" separator, a tab, a leading dot, mixed case and bytes that are not UTF-8.
        makeDir(r.chopped(1), kTime);
        // 1280 bytes is 1.25 KiB, the "1,25" that pinnedLines expects in the German locale, and
        // rounds to the "1,3 KB" of its summary.
        makeFile(r + "b10.txt", 1280, kTime);
        makeFile(r + "b2.txt", 10, kTime + 86400);
        // 3 MiB plus 5 bytes, the largest file in the folder.
        makeFile(r + "A big one.TXT", 3 * 1024 * 1024 + 5, kTime - 86400);
        makeFile(r + "notes.md", 5, kTime + 2 * 86400);
        makeFile(r + ".hidden", 1, kTime + 3 * 86400);
        makeFile(r + "semi;colon.txt", 2048, kTime + 4 * 86400);
        makeFile(r + "tab\tin name.txt", 4096, kTime + 5 * 86400);
        makeFile(r + "bad\xff\xfe name.txt", 77, kTime + 6 * 86400);
        makeDir(r + "Sub", kTime + 7 * 86400);
        makeFile(r + "Sub/inner.txt", 100000, kTime + 8 * 86400);
        makeDir(r + "Sub/Deep.txt", kTime + 9 * 86400);
        // A folder whose name ends in .txt, holding the deepest file of the fixture.
        makeFile(r + "Sub/Deep.txt/deep.md", 123456, kTime + 10 * 86400);
        makeDir(r + "empty", kTime + 11 * 86400);
    }
    void cleanup() { reg::CloseStore(); }
    void cleanupTestCase()
    {
        // Names that are not UTF-8 are removed by their bytes.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), tmp_.path()});
    }

    // The File button's menu holds exactly these three actions, in this order.
    void fileMenuEntries()
    {
        Window w(root_, QStringLiteral("*.*"), false, false, true, 1, false);
        QStringList texts;
        for (QAction *a : w.f.ButtonAction(QStringLiteral("File"))->menu()->actions())
            texts << a->text();
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("Save to temp file"),
                              QStringLiteral("Delete temp file"), QStringLiteral("Save as...")}));
    }

    void listAndTsvAreTheWindowsSaveAndCopy_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("subDirs");
        QTest::addColumn<bool>("dirs");
        QTest::addColumn<bool>("files");
        QTest::addColumn<int>("sortCol");
        QTest::addColumn<bool>("desc");
        // sortCol 1, 2 and 3 sort by name, date and size; the last row's pattern matches nothing,
        // so both sides list empty.
        QTest::newRow("files, name")
            << QStringLiteral("*.*") << false << false << true << 1 << false;
        QTest::newRow("both, name desc")
            << QStringLiteral("*.*") << false << true << true << 1 << true;
        QTest::newRow("*.txt, subdirs, both, date desc")
            << QStringLiteral("*.txt") << true << true << true << 2 << true;
        QTest::newRow("b?*, subdirs, size")
            << QStringLiteral("b?*") << true << false << true << 3 << false;
        QTest::newRow("folders only, subdirs, size desc")
            << QStringLiteral("*") << true << true << false << 3 << true;
        QTest::newRow("nothing matches")
            << QStringLiteral("*.none") << true << true << true << 2 << false;
    }

    void listAndTsvAreTheWindowsSaveAndCopy()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, subDirs);
        QFETCH(bool, dirs);
        QFETCH(bool, files);
        QFETCH(int, sortCol);
        QFETCH(bool, desc);
        Window w(root_, pattern, subDirs, dirs, files, sortCol, desc);
        // The header clicks must have left the same sort column and order that the tool is asked
        // for.
        QCOMPARE(w.st.iSortCol, sortCol);
        QCOMPARE(w.st.iSortOrder, desc ? 1 : 0);

        // A known clipboard text shows whether Copy wrote anything: with an empty list it must
        // still read "before".
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w.f.ButtonAction(QStringLiteral("Copy"))->trigger();
        const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
        // Triggering the File button writes the list file that is read back next, root_ +
        // ListFileName().
        w.f.ButtonAction(QStringLiteral("File"))->trigger();
        const QString listFile = root_ + ListFileName();
        const QByteArray saved = readFile(listFile);
        const QString status = w.f.StatusBarText();

        // -v makes the tool write its summary line to stderr, which is compared with the window's
        // status bar text.
        const Run list = tool(
            toolArgs(root_, pattern, subDirs, dirs, files, sortCol, desc, QStringLiteral("list"))
            << QStringLiteral("-v"));
        const Run tsv = tool(
            toolArgs(root_, pattern, subDirs, dirs, files, sortCol, desc, QStringLiteral("tsv")));
        // Removed before any comparison, so a failing check does not leave the list file in the
        // folder for later cases.
        QFile::remove(listFile);
        QCOMPARE(list.code, 0);
        QCOMPARE(tsv.code, 0);
        // The window lists again after saving, so its summary counts the list
        // file when the pattern takes it in; the tool ran after the save too.
        QCOMPARE(list.err, status + u'\n');
        if (w.st.DBArr.UpperBound(1) == 0) {
            // An empty list: the window's commands do nothing, the tool writes nothing.
            QCOMPARE(copied, QByteArray("before"));
            QCOMPARE(list.out, QByteArray());
            QCOMPARE(tsv.out, QByteArray());
            return;
        }
        // The "list" format must equal the saved file byte for byte, and "tsv" the clipboard text
        // as UTF-8.
        QCOMPARE(list.out, saved);
        QCOMPARE(tsv.out, copied);
    }

    void tsvOfOddNamesIsTheClipboards()
    {
        // Names the decoder could take apart: a leading byte order mark (first
        // in the list), noncharacters, a replacement character of its own and
        // an overlong form, in a folder that starts with a mark too.
        const QByteArray r = QFile::encodeName(tmp_.path()) + "/\xef\xbb\xbfodd";
        makeDir(r, kTime);
        for (const QByteArray &name :
             {QByteArray("\xef\xbb\xbf"),
              QByteArray("\xef\xbb\xbf"
                         "bom.txt"),
              QByteArray("non\xef\xbf\xbe.txt"), QByteArray("fdd0\xef\xb7\x90.txt"),
              QByteArray("rep\xef\xbf\xbd.txt"), QByteArray("over\xc0\xaf.txt"),
              QByteArray("plane\xf0\x9f\x98\x80.txt")})
            makeFile(r + '/' + name, 3, kTime);
        // The window gets the folder through DecodeFileName, the tool through QString::fromUtf8 of
        // the same bytes; both must reach the same folder and rows.
        const QString folder = platform::DecodeFileName(r) + u'/';
        Window w(folder, QStringLiteral("*.*"), false, true, true, 1, false);
        w.f.ButtonAction(QStringLiteral("Copy"))->trigger();
        const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
        // The copy's first cell is exactly the three mark bytes followed by a tab, so the mark was
        // neither stripped nor replaced.
        QVERIFY2(copied.startsWith("\xef\xbb\xbf\t"), copied.constData());
        const Run tsv = tool({QStringLiteral("--dirs"), QStringLiteral("--files"),
                              QStringLiteral("-f"), QStringLiteral("tsv"), QString::fromUtf8(r)});
        QCOMPARE(tsv.code, 0);
        QCOMPARE(tsv.out, copied);
    }

    void pinnedLines()
    {
        // One exact line per format in a known locale and zone.
        const QStringList de{QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("TZ=UTC")};
        // The short date's year may be widened to four digits.
        const auto matches = [](const QByteArray &out, const char *pattern) {
            return QRegularExpression(QString::fromLatin1(pattern))
                .match(QString::fromUtf8(out))
                .hasMatch();
        };
        // Default format and sort: a single row for b10.txt with fields joined by ";", CRLF at the
        // end, the date in the locale's short form and the size in KB with a decimal comma.
        const Run list = tool({QStringLiteral("-p"), QStringLiteral("b1*"), root_}, de);
        QVERIFY2(matches(list.out, "^b10\\.txt;09\\.09\\.(20)?03 14:35:12;1,25\r\n$"),
                 list.out.constData());
        const Run tsv = tool({QStringLiteral("-p"), QStringLiteral("b1*"), QStringLiteral("-f"),
                              QStringLiteral("tsv"), QStringLiteral("-v"), root_},
                             de);
        QVERIFY2(matches(tsv.out, "^b10\\.txt\t09\\.09\\.(20)?03 14:35:12\t1,25\r\n$"),
                 tsv.out.constData());
        // The summary is folder, pattern, row count and the total size to one decimal: 1280 bytes,
        // 1.25 KB, shown as "1,3 KB".
        QCOMPARE(tsv.err, root_ + QStringLiteral("b1* (1 Row/1,3 KB)\n"));
        const Run folders =
            tool({QStringLiteral("--dirs"), QStringLiteral("-p"), QStringLiteral("e*"),
                  QStringLiteral("-f"), QStringLiteral("list"), root_},
                 de);
        // A folder row starts with a space before its name and gives "Directory" in place of a
        // size; "empty" shows kTime plus 11 days, since nothing was created inside it.
        QVERIFY2(matches(folders.out, "^ empty;20\\.09\\.(20)?03 14:35:12;Directory\r\n$"),
                 folders.out.constData());
    }

    void csvRoundTripsThroughPython()
    {
        // The output file lies outside the listed folder, so it does not appear among the rows.
        const QString out = tmp_.filePath(QStringLiteral("odd.csv"));
        const QByteArray r = QFile::encodeName(tmp_.path() + QStringLiteral("/odd"));
        makeDir(r, kTime);
        makeFile(r + "/semi;colon.txt", 1, kTime);
        makeFile(r + "/quo\"te.txt", 1280, kTime);
        makeFile(r + "/com,ma.txt", 3, kTime);
        makeFile(r + "/new\nline.txt", 4, kTime);
        makeFile(r + "/cr\rlf.txt", 5, kTime);
        makeFile(r + "/bad\xff\xfe.txt", 6, kTime);
        makeFile(r + "/\xc3\xa4rger.txt", 7, kTime);
        // The only folder, pinned one hour after the files, so its time differs from theirs in the
        // checks below.
        makeDir(r + "/dir, with comma", kTime + 3600);
        const Run run1 =
            tool({QStringLiteral("--dirs"), QStringLiteral("--files"), QStringLiteral("-f"),
                  QStringLiteral("csv"), QStringLiteral("-o"), out, QFile::decodeName(r)},
                 {QStringLiteral("TZ=Europe/Berlin")});
        QCOMPARE(run1.code, 0);
        // With -o the rows go to the file and stdout stays empty.
        QVERIFY(run1.out.isEmpty());
        const QByteArray bytes = readFile(out);
        QVERIFY2(bytes.startsWith("Name,Type,Last modified,Size (bytes)\r\n"), bytes.constData());
        // A name holding a quote is quoted and the inner quote doubled; every line ends in CRLF.
        QVERIFY2(bytes.contains("\r\n\"quo\"\"te.txt\",File,2003-09-09T16:35:12+02:00,1280\r\n"),
                 bytes.constData());
        // A folder's size field is empty.
        QVERIFY2(bytes.contains("\r\n\"dir, with comma\",Directory,2003-09-09T17:35:12+02:00,\r\n"),
                 bytes.constData());

        // Python's csv reader, opened with newline='' as it needs for quoted line breaks, must
        // read back every field unchanged, including names with a newline or a carriage return.
        const QByteArray json =
            run(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(json.dumps(list(csv.reader(f))))\n"),
                 out});
        const QJsonArray rows = QJsonDocument::fromJson(json).array();
        QStringList got;
        for (const auto &row : rows) {
            QStringList cells;
            for (const auto &cell : row.toArray())
                cells << cell.toString();
            // Cells are joined with "|" for comparison; no name here contains that character.
            got << cells.join(u'|');
        }
        const QString t = QStringLiteral("2003-09-09T16:35:12+02:00");
        // Folders first, then names as the grid orders them.
        const QStringList expected{
            QStringLiteral("Name|Type|Last modified|Size (bytes)"),
            QStringLiteral("dir, with comma|Directory|2003-09-09T17:35:12+02:00|"),
            QStringLiteral("ärger.txt|File|%1|7").arg(t),
            QStringLiteral("bad\uFFFD\uFFFD.txt|File|%1|6").arg(t),
            QStringLiteral("com,ma.txt|File|%1|3").arg(t),
            QStringLiteral("cr\rlf.txt|File|%1|5").arg(t),
            QStringLiteral("new\nline.txt|File|%1|4").arg(t),
            QStringLiteral("quo\"te.txt|File|%1|1280").arg(t),
            QStringLiteral("semi;colon.txt|File|%1|1").arg(t)};
        QCOMPARE(got, expected);
    }

    void htmlParsesAndHoldsEveryRow()
    {
        const QByteArray r = QFile::encodeName(tmp_.path() + QStringLiteral("/web"));
        makeDir(r, kTime);
        makeFile(r + "/a<b>&c.txt", 1, kTime);
        makeFile(r + "/'quoted\".txt", 2, kTime);
        // A backslash stands in the name where a slash cannot, since "/" is never part of a file
        // name.
        makeFile(r + "/<script>alert(1)<\\script>", 3, kTime);
        makeFile(r + "/bad\xff.txt", 4, kTime);
        // 40 more files of 0 to 39000 bytes make 44 rows, with known ends in a size sort:
        // file0.txt at 0 bytes first, file39.txt last.
        for (int i = 0; i < 40; ++i)
            makeFile(r + "/file" + QByteArray::number(i) + ".txt", i * 1000, kTime + i);
        const Run page = tool({QStringLiteral("-r"), QStringLiteral("-s"), QStringLiteral("size"),
                               QStringLiteral("-f"), QStringLiteral("html"), QFile::decodeName(r)});
        QCOMPARE(page.code, 0);
        // Markup characters in a name are written as entities inside the cell.
        QVERIFY(page.out.contains("<td>a&lt;b&gt;&amp;c.txt</td>"));
        QVERIFY(!page.out.contains("<script>alert"));
        // The page refers to no outside http or https resource.
        QVERIFY(!page.out.contains("http:") && !page.out.contains("https:"));

        // A Python HTMLParser collects the td texts of each tr inside tbody, the attributes of
        // each script tag and the text inside p, and prints them as one JSON object.
        const QByteArray parsed = run(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import html.parser, json, sys\n"
                 "class P(html.parser.HTMLParser):\n"
                 "    def __init__(s):\n"
                 "        super().__init__(); s.rows=[]; s.cell=None; s.body=False; "
                 "s.scripts=[]; s.summary=''; s.inp=False\n"
                 "    def handle_starttag(s, t, a):\n"
                 "        if t=='tbody': s.body=True\n"
                 "        if t=='tr' and s.body: s.rows.append([])\n"
                 "        if t=='td' and s.body: s.cell=''\n"
                 "        if t=='script': s.scripts.append(dict(a))\n"
                 "        if t=='p': s.inp=True\n"
                 "    def handle_endtag(s, t):\n"
                 "        if t=='tbody': s.body=False\n"
                 "        if t=='td' and s.cell is not None: s.rows[-1].append(s.cell); "
                 "s.cell=None\n"
                 "        if t=='p': s.inp=False\n"
                 "    def handle_data(s, d):\n"
                 "        if s.cell is not None: s.cell+=d\n"
                 "        if s.inp: s.summary+=d\n"
                 "p=P(); p.feed(sys.stdin.read()); p.close()\n"
                 "print(json.dumps({'rows':p.rows,'scripts':p.scripts,'summary':p.summary}))\n")},
            page.out);
        const QJsonObject doc = QJsonDocument::fromJson(parsed).object();
        QStringList names;
        for (const auto &row : doc.value(QStringLiteral("rows")).toArray()) {
            // Every body row has exactly three cells.
            QCOMPARE(row.toArray().size(), 3);
            names << row.toArray().at(0).toString();
        }
        QCOMPARE(names.size(), 44);
        QVERIFY(names.contains(QStringLiteral("a<b>&c.txt")));
        QVERIFY(names.contains(QStringLiteral("'quoted\".txt")));
        QVERIFY(names.contains(QStringLiteral("<script>alert(1)<\\script>")));
        QVERIFY(names.contains(QStringLiteral("bad\uFFFD.txt")));
        // Sorted by size: the smallest first.
        QCOMPARE(names.first(), QStringLiteral("file0.txt"));
        QCOMPARE(names.last(), QStringLiteral("file39.txt"));
        const QJsonArray scripts = doc.value(QStringLiteral("scripts")).toArray();
        // Exactly one script element, and it is inline: it has no src attribute.
        QCOMPARE(scripts.size(), 1);
        QVERIFY(!scripts.at(0).toObject().contains(QStringLiteral("src")));
        // The p text starts with the folder, the pattern, "+subdirs" for -r and the row count.
        QVERIFY2(doc.value(QStringLiteral("summary"))
                     .toString()
                     .startsWith(QFile::decodeName(r) + QStringLiteral("/*.* +subdirs (44 Rows/")),
                 qPrintable(doc.value(QStringLiteral("summary")).toString()));
    }

    void pdfPagesAreThePreviewsAndSaveAsWritesTheSameBytes()
    {
        const QByteArray r = QFile::encodeName(tmp_.path() + QStringLiteral("/pages"));
        makeDir(r, kTime);
        // 130 files one minute apart, enough for at least two PDF pages; sorting by date, newest
        // first, puts row129.dat on page one.
        for (int i = 0; i < 130; ++i)
            makeFile(r + "/row" + QByteArray::number(i) + ".dat", i * 777, kTime + i * 60);
        const QString folder = QFile::decodeName(r) + u'/';
        Window w(folder, QStringLiteral("*.*"), false, false, true, 2, true);
        const QString windowPdf = tmp_.filePath(QStringLiteral("window.pdf"));
        w.saveAs(windowPdf, 4);
        const QString windowCsv = tmp_.filePath(QStringLiteral("window.csv"));
        bool busyDuringYield = false;
        // The hook runs while the window yields to events during the save and records whether
        // bBusy was set at any of those moments.
        platform::SetYieldHook([&] { busyDuringYield = busyDuringYield || w.st.bBusy; });
        w.saveAs(windowCsv, 2);
        platform::SetYieldHook({});
        QVERIFY2(busyDuringYield, "a refresh must be held off while the list is written");
        QVERIFY(!w.st.bBusy);
        // The name's suffix wins over the chosen filter.
        const QString windowHtml = tmp_.filePath(QStringLiteral("window.html"));
        w.saveAs(windowHtml, 0);

        const QString toolPdf = tmp_.filePath(QStringLiteral("tool.pdf"));
        const Run pdf = tool({QStringLiteral("-s"), QStringLiteral("date"),
                              QStringLiteral("--desc"), QStringLiteral("-f"), QStringLiteral("pdf"),
                              QStringLiteral("-o"), toolPdf, folder});
        QCOMPARE(pdf.code, 0);
        // The window's file sets the page count; the tool's must match it, and each page's text
        // must match once the header time is replaced.
        const int pages = pdfPages(windowPdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QCOMPARE(pdfPages(toolPdf), pages);
        for (int p = 1; p <= pages; ++p) {
            const QString page = pdfPage(toolPdf, p);
            QCOMPARE(page, pdfPage(windowPdf, p));
            QVERIFY(page.startsWith(QStringLiteral("Lystrand - NOW [") + folder +
                                    QStringLiteral("*.* (130 Rows/")));
            QVERIFY(page.contains(QStringLiteral("file name > last modified size(KB)")));
            QVERIFY(page.contains(QStringLiteral("Page: %1").arg(p)));
        }
        // In a newest-first date sort the last file created, row129.dat, is on the first page.
        QVERIFY(pdfPage(toolPdf, 1).contains(QStringLiteral("row129.dat")));

        const Run csv =
            tool({QStringLiteral("-s"), QStringLiteral("date"), QStringLiteral("--desc"),
                  QStringLiteral("-f"), QStringLiteral("csv"), folder});
        // Save as must write the same bytes the tool writes to stdout for csv and for html.
        QCOMPARE(readFile(windowCsv), csv.out);
        const Run html =
            tool({QStringLiteral("-s"), QStringLiteral("date"), QStringLiteral("--desc"),
                  QStringLiteral("-f"), QStringLiteral("html"), folder});
        QCOMPARE(readFile(windowHtml), html.out);
    }

    void saveAsFailureIsSaid()
    {
        Window w(root_, QStringLiteral("*.*"), false, false, true, 1, false);
        testsupport::MsgBoxRecorder boxes;
        // Creating a file under /proc fails, and the window must report it in exactly one message
        // box.
        w.saveAs(QStringLiteral("/proc/lystrand.csv"), 2);
        QCOMPARE(boxes.calls.size(), 1);
        QVERIFY2(boxes.calls.first().text.startsWith(
                     QStringLiteral("The file could not be written: /proc/lystrand.csv : ")),
                 qPrintable(boxes.calls.first().text));
    }

    void outputFileKeepsItsPermissions()
    {
        // A new file as any create makes it (0666 less the umask); a replaced
        // one keeps the mode it had.
        const QString out = tmp_.filePath(QStringLiteral("modes.txt"));
        const QByteArray path = QFile::encodeName(out);
        // With umask 027 a new file gets 0666 & ~027 = 0640.
        const mode_t mask = ::umask(027);
        // The guard restores the old umask on every exit from the case, including failed checks.
        const auto restore = qScopeGuard([mask] { ::umask(mask); });
        const auto mode = [&path] {
            struct stat s;
            return ::stat(path.constData(), &s) == 0 ? int(s.st_mode & 07777) : -1;
        };
        QCOMPARE(tool({QStringLiteral("-o"), out, root_}).code, 0);
        QCOMPARE(mode(), 0640);
        // 0604 cannot come from 0666 less 027, so seeing it after the second run shows the old
        // mode was kept.
        QVERIFY(::chmod(path.constData(), 0604) == 0);
        QCOMPARE(
            tool({QStringLiteral("-f"), QStringLiteral("csv"), QStringLiteral("-o"), out, root_})
                .code,
            0);
        QCOMPARE(mode(), 0604);
        QVERIFY(readFile(out).startsWith("Name,Type,"));
        // Only modes.txt remains: no temporary sibling with a suffix was left beside it.
        QCOMPARE(QDir(tmp_.path()).entryList({QStringLiteral("modes.txt*")}, QDir::Files),
                 QStringList{QStringLiteral("modes.txt")});
    }

    // In the rows below, a folder that cannot be read or an output that cannot be written exits
    // with 1, and wrong usage with 2; the first stderr line only has to start with firstLine.
    void exitCodesAndMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("firstLine");
        const QString missing = tmp_.filePath(QStringLiteral("missing"));
        QTest::newRow("missing folder")
            << QStringList{missing} << 1
            << QStringLiteral("lystrand-list: cannot read the folder %1: No such file or directory")
                   .arg(missing);
        QTest::newRow("a file")
            << QStringList{root_ + QStringLiteral("b2.txt")} << 1
            << QStringLiteral("lystrand-list: cannot read the folder %1b2.txt: Not a directory")
                   .arg(root_);
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--colour"), root_} << 2
            << QStringLiteral("lystrand-list: unknown option: --colour");
        QTest::newRow("bad sort")
            << QStringList{QStringLiteral("-s"), QStringLiteral("colour"), root_} << 2
            << QStringLiteral("lystrand-list: sort by name, date or size, not: colour");
        QTest::newRow("bad format")
            << QStringList{QStringLiteral("--format=xml"), root_} << 2
            << QStringLiteral("lystrand-list: format list, tsv, csv, html or pdf, not: xml");
        QTest::newRow("pdf to stdout")
            << QStringList{QStringLiteral("-f"), QStringLiteral("pdf"), root_} << 2
            << QStringLiteral("lystrand-list: --format pdf writes a file: give -o FILE.pdf");
        QTest::newRow("no folder") << QStringList{QStringLiteral("-r")} << 2
                                   << QStringLiteral("lystrand-list: no folder given");
        QTest::newRow("two folders") << QStringList{root_, root_} << 2
                                     << QStringLiteral("lystrand-list: one folder only: ") + root_;
        QTest::newRow("pattern missing")
            << QStringList{root_, QStringLiteral("-p")} << 2
            << QStringLiteral("lystrand-list: a pattern is missing after -p");
        // Only the prefix up to ": " is fixed; the reason after it is not checked.
        QTest::newRow("unwritable output")
            << QStringList{QStringLiteral("-o"), QStringLiteral("/proc/x.txt"), root_} << 1
            << QStringLiteral("lystrand-list: cannot write /proc/x.txt: ");
    }

    void exitCodesAndMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, firstLine);
        const Run r = tool(args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.section(u'\n', 0, 0).startsWith(firstLine), qPrintable(r.err));
        // Usage errors also print the usage line after the first message line.
        if (code == 2)
            QVERIFY2(r.err.contains(QStringLiteral("\nUsage: lystrand-list [OPTIONS] FOLDER\n")),
                     qPrintable(r.err));
    }

    void unreadableFolderIsNamed()
    {
        // A folder nobody may read; root reads everything, so as root the tool
        // runs as an unprivileged user.
        const QString locked = tmp_.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        // The folder gets mode 0 while tmp_ is opened to 0755, so an unprivileged user can reach
        // the locked folder but not read it.
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(tmp_.path()).constData(), 0755) == 0);
        // Gives the owner access back on exit, so cleanupTestCase's rm can remove the folder.
        const auto restore =
            qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0700); });
        QProcess p;
        const auto [program, args] = testsupport::UnprivilegedCommand(
            qEnvironmentVariable("LYSTRAND_TEST_BINARY_DIR") + QStringLiteral("/lystrand-list"),
            {locked});
        p.start(program, args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QStringLiteral("lystrand-list: cannot read the folder %1: Permission denied\n")
                     .arg(locked));
    }

    void relativeFolderWithoutWorkingFolder()
    {
        // The working folder was removed: a relative folder leads nowhere,
        // not to one of the same name under "/".
        const QString gone = tmp_.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(gone));
        QProcess p;
        p.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && rmdir \"$1\" && exec \"$2\" etc"),
             QStringLiteral("sh"), gone,
             qEnvironmentVariable("LYSTRAND_TEST_BINARY_DIR") + QStringLiteral("/lystrand-list")});
        QVERIFY(p.waitForFinished(60000));
        // Confirms the working folder was really gone when the tool ran.
        QVERIFY(!QFileInfo::exists(gone));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QStringLiteral("lystrand-list: cannot read the folder etc: No such file or "
                                "directory\n"));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QCOMPARE(p.exitCode(), 1);
    }

    void helpAndVersion()
    {
        const Run help = tool({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.startsWith("Usage: lystrand-list [OPTIONS] FOLDER\n"));
        QVERIFY(help.err.isEmpty());
        const Run version = tool({QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith("lystrand-list "));
    }

    void interruptStopsCleanly()
    {
        // A listing long enough to be stopped; the output file is left as it was.
        const QByteArray r = QFile::encodeName(tmp_.path() + QStringLiteral("/many"));
        makeDir(r, kTime);
        // 40 folders of 500 files each, 20000 files listed with -r, so the run lasts long enough
        // to be stopped.
        for (int d = 0; d < 40; ++d) {
            const QByteArray sub = r + "/d" + QByteArray::number(d);
            makeDir(sub, kTime);
            for (int i = 0; i < 500; ++i)
                makeFile(sub + "/f" + QByteArray::number(i), 1, kTime);
        }
        const QString out = tmp_.filePath(QStringLiteral("stopped.txt"));
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Known old content, checked after the stop to show the file was left untouched.
        old.write("old");
        old.close();
        QProcess p;
        p.start(qEnvironmentVariable("LYSTRAND_TEST_BINARY_DIR") + QStringLiteral("/lystrand-list"),
                {QStringLiteral("-r"), QStringLiteral("-o"), out, QFile::decodeName(r)});
        QVERIFY(p.waitForStarted());
        // Signalled as soon as it catches the signal; a run that finished
        // first cannot show the stop.
        const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
        // The SigCgt line of /proc/PID/status is a hex mask of caught signals, bit n-1 for signal
        // n; with SIGINT as 2 this tests bit 1.
        const auto catchesInterrupt = [&status] {
            const QByteArray text = readFile(status);
            const qsizetype at = text.indexOf("SigCgt:");
            if (at < 0)
                return false;
            // mid skips the 7 characters of "SigCgt:" and keeps the rest of that line.
            const QByteArray mask = text.mid(at + 7).trimmed().split('\n').first();
            return (mask.toULongLong(nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
        };
        // Polls up to 30 s until the tool has installed its SIGINT handler; a signal sent before
        // that would get the default action and kill it.
        QTRY_VERIFY_WITH_TIMEOUT(catchesInterrupt(), 30000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(60000));
        // Exit code 0 means the listing finished before the signal, so the case is skipped rather
        // than failed.
        if (p.exitCode() == 0)
            QSKIP("the listing ended before the signal came");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // 130 is 128 plus 2, SIGINT's number, the shell's code for a stop by that signal.
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QStringLiteral("lystrand-list: stopped\n"));
        QCOMPARE(readFile(out), QByteArray("old"));
        // No temporary file named with a "stopped.txt." prefix is left in the folder.
        QCOMPARE(QDir(tmp_.path()).entryList({QStringLiteral("stopped.txt.*")}, QDir::Files),
                 QStringList());
    }
};

// QTEST_MAIN supplies main; the cases need a GUI application for the window, its dialogs and the
// clipboard.
QTEST_MAIN(TestLystrandList)
#include "tst_lystrandlist.moc"
