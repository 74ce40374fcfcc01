// How many pages a long list with subfolders prints to: a synthetic list
// shaped like a documents folder listed with "search in subdirs" (relative
// paths one to three folders deep, names of one to six words, sizes from
// bytes to gigabytes, folder rows among them; the names with their paths
// average about 55 characters), laid out on A4 portrait with
// the run's default page setup.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_printpages [rows]

#include "filelist/FileRowStore.h"
#include "output/GridPrint.h"
#include "output/ListPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPrinter>

#include <cstdio>

namespace {
struct Random
{
    quint64 state = 0x2545F4914F6CDD1Dull;
    quint32 next(quint32 bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return quint32((state >> 33) % bound);
    }
};

const char *const kWords[] = {
    "Quarterly", "report",  "invoice", "Budget",  "draft",        "final",  "meeting",
    "notes",     "project", "client",  "photo",   "summary",      "v2",     "(copy)",
    "2019",      "2020",    "2021",    "north",   "region",       "review", "scan",
    "contract",  "signed",  "offer",   "minutes", "presentation", "backup", "old"};
const char *const kExt[] = {".docx", ".pdf", ".xlsx", ".jpg", ".txt", ".pptx", ".zip"};

QByteArray phrase(Random &rnd, int minWords, int maxWords, char joint)
{
    QByteArray out;
    const int n = minWords + int(rnd.next(quint32(maxWords - minWords + 1)));
    for (int i = 0; i < n; ++i) {
        if (i)
            out += joint;
        out += kWords[rnd.next(sizeof kWords / sizeof *kWords)];
    }
    return out;
}

// Returns the total length of the names with their paths.
qint64 fillList(FileRowStore &store, qint64 count)
{
    qint64 chars = 0;
    Random rnd;
    store.Clear();
    store.ReDim(1, count, 1, 3);
    std::uint32_t folder = store.AddFolder(QByteArray());
    qint64 folderChars = 0;
    const qint64 t0 = 1500000000;
    for (qint64 i = 1; i <= count; ++i) {
        if (rnd.next(40) == 0) {
            // A new folder, one to four levels below the listed one.
            QByteArray path;
            const int depth = 1 + int(rnd.next(3));
            for (int d = 0; d < depth; ++d)
                path += phrase(rnd, 1, 2, ' ') + '/';
            folder = store.AddFolder(path);
            folderChars = path.size();
        }
        const qint64 when = t0 + qint64(rnd.next(200000000));
        if (rnd.next(12) == 0) {
            const QByteArray name = phrase(rnd, 1, 2, ' ');
            store.SetFolderRow(i, folder, name.constData(), name.size(), when);
            chars += folderChars + name.size();
            continue;
        }
        const QByteArray name =
            phrase(rnd, 1, 6, rnd.next(2) ? ' ' : '_') + kExt[rnd.next(sizeof kExt / sizeof *kExt)];
        const qint64 size = qint64(rnd.next(1000)) << (rnd.next(4) * 10);
        store.SetFileRow(i, folder, name.constData(), name.size(), size, when);
        chars += folderChars + name.size();
    }
    return chars;
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 43000;

    FileRowStore store;
    const qint64 chars = fillList(store, rows);
    PrintSource src;
    src.store = &store;
    for (qint64 r = 1; r <= rows; ++r)
        src.rows.push_back(r);
    src.captions = {QStringLiteral("file name"), QStringLiteral("last modified"),
                    QStringLiteral("size(KB)")};

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    QPageLayout layout = RunPrinter().pageLayout();
    layout.setPageSize(QPageSize(QPageSize::A4));
    layout.setOrientation(QPageLayout::Portrait);
    pdf.setPageLayout(layout);

    ListPrinter pages(src, QStringLiteral("Lystrand - bench"));
    QElapsedTimer t;
    t.start();
    pages.Layout(&pdf);
    const double layoutS = t.nsecsElapsed() / 1e9;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    std::printf("%lld rows (names with paths %.1f characters on average) on A4 portrait, margins "
                "%.1f/%.1f/%.1f/%.1f mm: %d pages (%.1f rows per page), laid out in %.3f s\n",
                static_cast<long long>(rows), double(chars) / rows, m.left(), m.top(), m.right(),
                m.bottom(), pages.PageCount(), double(rows) / pages.PageCount(), layoutS);
    return 0;
}
