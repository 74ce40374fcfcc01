// lystrand-list: the list of the window without the window. Scans a folder
// with the same rules, sorts it as the grid's header sort does and writes it
// as the list file, the clipboard's text, CSV, a web page or the printed pages.

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ListCore.h"
#include "output/ListExport.h"
#include "platform/FileNames.h"
#include "platform/PathArgument.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// 130 is 128 plus SIGINT's number 2, the shell's usual status for a run ended by Ctrl+C.
enum Exit { Done = 0, Unreadable = 1, Usage = 2, Stopped = 130 };

const char kUsage[] =
    "Usage: lystrand-list [OPTIONS] FOLDER\n"
    "List the entries of FOLDER as Lystrand lists them, without its window.\n"
    "\n"
    "  -p, --pattern PATTERN   file name pattern: * any run, ? one character,\n"
    "                          case-insensitive (default *.*, every name)\n"
    "  -r, --recursive         list all subfolders too\n"
    "      --dirs              list folders\n"
    "      --files             list files (the default when neither is given)\n"
    "  -s, --sort KEY          sort by name, date or size (default name)\n"
    "      --desc              sort in descending order\n"
    "  -f, --format FORMAT     list (default: the bytes of the list file \"  DirListFile.txt\"),\n"
    "                          tsv (the clipboard's text), csv (RFC 4180, UTF-8, ISO 8601\n"
    "                          times, sizes in bytes), html (one page with a sortable\n"
    "                          table), pdf (the printed pages; needs -o)\n"
    "  -o, --output FILE       write to FILE (replaced as a whole) instead of stdout\n"
    "  -v, --verbose           the summary line \"FOLDER/PATTERN (N Rows/x KB)\" on stderr\n"
    "  -h, --help              this text\n"
    "      --version           the version\n"
    "\n"
    "Examples:\n"
    "  lystrand-list -r -p '*.jpg' -s date --desc ~/Pictures\n"
    "  lystrand-list --dirs --files -f html -o music.html ~/Music\n"
    "\n"
    "Exit status: 0 done, 1 the folder cannot be read (or the output cannot be written),\n"
    "2 bad usage, 130 stopped by Ctrl+C.\n";

// The sort column is 1 for name, 2 for date and 3 for size, as parse sets it. The folder stays as
// the raw bytes of its argument for listedFolder.
struct Options
{
    QString pattern = QStringLiteral("*.*");
    bool recursive = false;
    bool dirs = false;
    bool files = false;
    int sortCol = 1;
    bool desc = false;
    ExportFormat format = ExportFormat::List;
    std::optional<QString> output;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::optional<QByteArray> folder;
};

// Command-line arguments are bytes: names that are not UTF-8 keep theirs.
QString argText(const char *arg)
{
    return platform::DecodeFileName(QByteArrayView(arg, qsizetype(std::strlen(arg))));
}

void err(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
}

// Returns 2, so parse can hand it straight back as the exit code, after the message and the whole
// usage text have gone to stderr.
int usageError(const QString &message)
{
    err(QStringLiteral("lystrand-list: ") + message + u'\n');
    std::fputs(kUsage, stderr);
    return Usage;
}

// Parses argv; returns an exit code on bad usage, nothing when all is well.
std::optional<int> parse(int argc, char **argv, Options &o)
{
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // After "--", every argument is an operand, even one starting with "-"; a lone "-" is an
        // operand too. A second operand is a usage error, not a second folder.
        if (onlyOperands || a == "-" || !a.startsWith('-')) {
            if (o.folder)
                return usageError(QStringLiteral("one folder only: ") + argText(argv[i]));
            o.folder = a;
            continue;
        }
        if (a == "--") {
            onlyOperands = true;
            continue;
        }
        // "--name=value" or "--name value"; "-x value" or "-xvalue".
        QByteArray name = a;
        std::optional<QByteArray> inlineValue;
        if (a.startsWith("--")) {
            const qsizetype eq = a.indexOf('=');
            // A "--name=value" argument splits at the first "=": "--pattern=*.jpg" gives
            // "--pattern" and "*.jpg". Without "=", the value of an option that takes one is the
            // next argument.
            if (eq > 0) {
                name = a.left(eq);
                inlineValue = a.mid(eq + 1);
            }
        } else if (a.size() > 2) {
            const char c = a[1];
            // Only the four value-taking short options may carry their value attached: "-p*.txt"
            // gives "-p" and "*.txt". Any other argument longer than two characters is read as
            // bundled flags, of which only r, v and h are known. "-rv" sets both, while "-rx" is
            // an error.
            if (c == 'p' || c == 's' || c == 'f' || c == 'o') {
                name = a.left(2);
                inlineValue = a.mid(2);
            } else {
                // Bundled flags: -rv.
                for (qsizetype k = 1; k < a.size(); ++k) {
                    switch (a[k]) {
                    case 'r':
                        o.recursive = true;
                        break;
                    case 'v':
                        o.verbose = true;
                        break;
                    case 'h':
                        o.help = true;
                        break;
                    default:
                        return usageError(QStringLiteral("unknown option: ") + argText(argv[i]));
                    }
                }
                continue;
            }
        }
        // The next argument is consumed only when the lambda is called and no value is attached,
        // and i advances so the loop skips that argument. At the end of argv it gives none.
        const auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return platform::DecodeFileName(*inlineValue);
            if (i + 1 >= argc)
                return std::nullopt;
            ++i;
            return argText(argv[i]);
        };
        const bool takesValue = name == "-p" || name == "--pattern" || name == "-s" ||
                                name == "--sort" || name == "-f" || name == "--format" ||
                                name == "-o" || name == "--output";
        if (!takesValue && inlineValue)
            return usageError(QStringLiteral("option takes no value: ") + argText(argv[i]));
        if (name == "-p" || name == "--pattern") {
            const auto v = value();
            if (!v)
                return usageError(QStringLiteral("a pattern is missing after ") + argText(argv[i]));
            o.pattern = *v;
        } else if (name == "-s" || name == "--sort") {
            const auto v = value();
            // A missing value compares unequal to every name, so "-s" at the end reaches the error
            // with an empty name.
            if (v == QStringLiteral("name"))
                o.sortCol = 1;
            else if (v == QStringLiteral("date"))
                o.sortCol = 2;
            else if (v == QStringLiteral("size"))
                o.sortCol = 3;
            else
                return usageError(QStringLiteral("sort by name, date or size, not: ") +
                                  v.value_or(QString()));
        } else if (name == "-f" || name == "--format") {
            const auto v = value();
            const auto f = v ? ExportFormatByName(*v) : std::nullopt;
            if (!f)
                return usageError(QStringLiteral("format list, tsv, csv, html or pdf, not: ") +
                                  v.value_or(QString()));
            o.format = *f;
        } else if (name == "-o" || name == "--output") {
            const auto v = value();
            // An empty name, as in "--output=", is refused; "-" passes here and later means
            // standard output.
            if (!v || v->isEmpty())
                return usageError(QStringLiteral("a file name is missing after ") +
                                  argText(argv[i]));
            o.output = *v;
        } else if (name == "-r" || name == "--recursive") {
            o.recursive = true;
        } else if (name == "--dirs") {
            o.dirs = true;
        } else if (name == "--files") {
            o.files = true;
        } else if (name == "--desc") {
            o.desc = true;
        } else if (name == "-v" || name == "--verbose") {
            o.verbose = true;
        } else if (name == "-h" || name == "--help") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else {
            return usageError(QStringLiteral("unknown option: ") + argText(argv[i]));
        }
    }
    // Help and version skip the folder and PDF checks, so "--help" works without a folder. An
    // unknown option anywhere on the line still fails first, inside the loop.
    if (o.help || o.version)
        return std::nullopt;
    if (!o.folder)
        return usageError(QStringLiteral("no folder given"));
    // PDF pages cannot go to standard output, so "-o -" counts as no file.
    if (o.format == ExportFormat::Pdf && (!o.output || *o.output == u"-"))
        return usageError(QStringLiteral("--format pdf writes a file: give -o FILE.pdf"));
    return std::nullopt;
}

// The folder as the window's tree names it: absolute, no "." or "..", one
// trailing "/". Empty when it cannot be made absolute (`error` says why).
QString listedFolder(const QByteArray &arg, int *error)
{
    QString text = platform::AbsolutePathArgument(arg.constData(), error);
    // The slash is added once: "/home/x" becomes "/home/x/", while "/" already ends with one.
    if (!text.isEmpty() && !text.endsWith(u'/'))
        text += u'/';
    return text;
}

// Ctrl+C (and a terminating signal) ends the listing at its next test; a
// second one ends the program at once.
int g_signalPipe[2] = {-1, -1};
// volatile sig_atomic_t is the type a signal handler may write and ordinary code may read. main
// tests it between steps, while the pipe wakes the event loop.
volatile std::sig_atomic_t g_stopped = 0;

extern "C" void onStopSignal(int)
{
    g_stopped = 1;
    // Only async-signal-safe work happens here: setting the flag and sending one byte down the
    // pipe. A failed write is ignored, since a full non-blocking pipe already holds bytes that
    // wake the reader.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Caught from the start, so that an early Ctrl+C also ends the run cleanly.
void catchStopSignals()
{
    // O_NONBLOCK keeps both the handler's write and the drain loop's read from blocking; O_CLOEXEC
    // keeps the pipe ends out of any program started later.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their default effect
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores the default action after the first delivery, which lets a second
    // Ctrl+C end the process at once. SA_RESTART resumes system calls that the signal interrupted.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

// The event loop passes of the listing take the signal to bGoOn.
void watchStopSignals(ProgramState &st)
{
    if (g_signalPipe[0] < 0)
        return;
    // The notifier is owned by the application object, so it can only be made once that object
    // exists. st is captured by reference.
    auto *notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&st] {
        char buf[16];
        // Reading until the pipe is empty stops the notifier from firing again for signals already
        // handled; with O_NONBLOCK, the last read fails instead of waiting.
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        st.bGoOn = false;
    });
}

// The scan's progress: a line on stderr when it is a terminal and the
// listing has taken more than a second.
class Progress : public StatusOutput
{
public:
    // Lines appear only when stderr is a terminal, so a redirected stderr gets no control
    // sequences.
    Progress() : tty_(::isatty(STDERR_FILENO) == 1) { clock_.start(); }
    void SetCaption(const QString &) override {}
    void SetStatusBarText(const QString &text) override
    {
        // A terminal line a few times a second is plenty.
        const qint64 now = clock_.elapsed();
        // With lastShown_ starting at -1000, the first call after one second passes: at 1,050 ms a
        // line shows, and the next one shows no sooner than 1,150 ms.
        if (!tty_ || now < 1000 || now - lastShown_ < 100)
            return;
        lastShown_ = now;
        // The first space-separated word of the status text is taken as the row count. "\r\033[K"
        // returns to the start of the line and erases it, so each line overwrites the last.
        const QString rows = text.section(u' ', 0, 0);
        err(QStringLiteral("\r\033[Klystrand-list: %1 rows so far (Ctrl+C stops)").arg(rows));
        shown_ = true;
    }
    void Clear()
    {
        // Erases only a line that was drawn, so the next message starts on a clean line.
        if (shown_)
            err(QStringLiteral("\r\033[K"));
        shown_ = false;
    }

private:
    bool tty_;
    bool shown_ = false;
    qint64 lastShown_ = -1000;
    QElapsedTimer clock_;
};

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop carries on from where it stopped. EINTR
    // retries, and any other error returns false with errno left for main's message.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // glibc reads the zone file once when TZ names it, instead of checking
    // /etc/localtime on every time conversion of a long listing.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    catchStopSignals();
    Options o;
    if (const auto rc = parse(argc, argv, o))
        return *rc;
    if (o.help) {
        std::fputs(kUsage, stdout);
        return Done;
    }
    if (o.version) {
        std::printf("lystrand-list %d.%d.%d\n", LYSTRAND_VERSION_MAJOR, LYSTRAND_VERSION_MINOR,
                    LYSTRAND_VERSION_PATCH);
        return Done;
    }

    int cwdError = 0;
    const QString folder = listedFolder(*o.folder, &cwdError);
    {
        // The folder is opened as a directory only to test that it can be read, then closed at
        // once. An empty result from listedFolder skips the open and reports its own error code.
        const int fd = folder.isEmpty() ? -1
                                        : ::open(platform::EncodeFileName(folder).constData(),
                                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            const int e = folder.isEmpty() ? cwdError : errno;
            // Named as given when there is no absolute path to name.
            const QString named = folder.isEmpty()    ? argText(o.folder->constData())
                                  : folder.size() > 1 ? folder.chopped(1)
                                                      : folder;
            err(QStringLiteral("lystrand-list: cannot read the folder %1: %2\n")
                    .arg(platform::DisplayFileName(named), platform::ErrnoText(e)));
            return Unreadable;
        }
        ::close(fd);
    }

    // Only the printed pages need fonts; they are made off screen.
    std::unique_ptr<QCoreApplication> app;
    if (o.format == ExportFormat::Pdf) {
        // The variable must be set before QGuiApplication is built, since the platform plugin is
        // chosen then; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    ProgramState st;
    st.bSubDirs = o.recursive;
    st.bShowDirs = o.dirs;
    // With neither --dirs nor --files, files are listed; --dirs alone lists only folders.
    st.bShowFiles = o.files || !o.dirs;
    SetSortState(st, o.sortCol, o.desc);
    watchStopSignals(st);

    Progress progress;
    // A signal before the listing skips it. The progress line is erased before any message, so
    // "stopped" does not share it.
    const QString summary = g_stopped ? QString() : MakeListing(st, progress, folder, o.pattern);
    progress.Clear();
    if (g_stopped) {
        err(QStringLiteral("lystrand-list: stopped\n"));
        return Stopped;
    }

    ExportInfo info;
    info.summary = summary;
    // Captions and sort come from st after SetSortState and the listing, so the export marks the
    // column it is sorted by.
    info.captions = SortedCaptions(st.strColNames, st.iSortCol, st.iSortOrder);
    info.sortCol = st.iSortCol;
    info.sortOrder = st.iSortOrder;

    if (o.output && *o.output != u"-") {
        PrintSource pages;
        if (o.format == ExportFormat::Pdf) {
            pages.store = &st.DBArr;
            // Every row from 1 to UpperBound(1) is printed in stored order; a bound below 1
            // reserves nothing and adds no row.
            const qint64 n = st.DBArr.UpperBound(1);
            pages.rows.reserve(std::size_t(std::max<qint64>(n, 0)));
            for (qint64 r = 1; r <= n; ++r)
                pages.rows.push_back(r);
            pages.captions = info.captions;
        }
        QString error;
        if (!ExportListToFile(st.DBArr, o.format, info, pages, *o.output, &error)) {
            // A stop can also make the export fail, so that case is told apart first and ends with
            // 130 rather than 1.
            if (g_stopped) {
                err(QStringLiteral("lystrand-list: stopped\n"));
                return Stopped;
            }
            err(QStringLiteral("lystrand-list: cannot write %1: %2\n")
                    .arg(platform::DisplayFileName(*o.output), error));
            return Unreadable;
        }
    } else {
        bool writeFailed = false;
        const bool complete =
            WriteListText(st.DBArr, o.format, info, [&writeFailed](QByteArrayView chunk) {
                if (g_stopped)
                    return false;
                writeFailed = !writeAll(STDOUT_FILENO, chunk);
                return !writeFailed;
            });
        if (g_stopped) {
            err(QStringLiteral("lystrand-list: stopped\n"));
            return Stopped;
        }
        if (!complete || writeFailed) {
            err(QStringLiteral("lystrand-list: cannot write the list: %1\n")
                    .arg(platform::ErrnoText(errno)));
            return Unreadable;
        }
    }
    // The summary goes to stderr after the list is complete, so standard output holds only the
    // list.
    if (o.verbose)
        err(platform::DisplayFileName(summary) + u'\n');
    return Done;
}
