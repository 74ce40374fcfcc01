// Copy and save of a long list against `cat` writing the same bytes, and the
// time until a print preview of a long list shows its first page.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_output [rows] [previewRows]

#include "app/ProgramState.h"
#include "output/ClipboardAndFile.h"
#include "output/GridPrint.h"
#include "output/ListText.h"
#include "platform/EventYield.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
// Times copying a long synthetic list to the clipboard and saving it to a file, and compares both
// with cat copying the saved bytes. It then times building the UTF-8 text and decoding it as
// separate steps, and measures how long a print preview takes to appear. fillMany fills the rows
// with one shared folder, numbered names, and sizes and times derived from the row number, so
// every run lists the same data. Yield stats are reset before each timed step, so each longest
// stretch belongs to that step. The preview figure depends on a zero-delay timer firing while the
// dialog's event loop runs.
void fillMany(FileRowStore &store, qint64 count)
{
    store.Clear();
    store.ReDim(1, count, 1, 3);
    const std::uint32_t folder = store.AddFolder(QByteArray("some/sub folder/"));
    const qint64 t0 = 1700000000;
    char name[48];
    for (qint64 i = 1; i <= count; ++i) {
        const int len =
            std::snprintf(name, sizeof name, "document-%07lld.txt", static_cast<long long>(i));
        // The size is 1000 + (i*37 mod 900000), e.g. row 2 gives 1074. Times rise by 7 s per row.
        store.SetFileRow(i, folder, name, len, 1000 + i * 37 % 900000, t0 + i * 7);
    }
}

double catSeconds(const QString &src, const QString &dst)
{
    QProcess cat;
    cat.setStandardOutputFile(dst);
    QElapsedTimer t;
    t.start();
    cat.start(QStringLiteral("cat"), {src});
    cat.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults are a million rows for copy and save and 100,000 for the preview. A non-numeric
    // argument gives 0.
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const qint64 previewRows = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    QTemporaryDir tmp;

    ProgramState st;
    fillMany(st.DBArr, rows);

    platform::ResetYieldStats();
    QElapsedTimer t;
    t.start();
    CopyToClipboard(st);
    const double copyS = t.nsecsElapsed() / 1e9;
    const double copyGap = platform::GetYieldStats().maxGapSeconds;
    const qsizetype copyChars = QGuiApplication::clipboard()->text().size();

    const QString folder = tmp.path() + u'/';
    platform::ResetYieldStats();
    t.restart();
    // The saved file is found through st.strListFile, both for its size and as cat's source.
    SaveListFile(st, folder, {}, {tmp.path()});
    const double saveS = t.nsecsElapsed() / 1e9;
    const double saveGap = platform::GetYieldStats().maxGapSeconds;
    const qint64 bytes = QFile(st.strListFile).size();

    // The text alone, without clipboard or file.
    QByteArray text;
    t.restart();
    BuildListText(st.DBArr, '\t', text);
    const double buildS = t.nsecsElapsed() / 1e9;
    t.restart();
    const QString decoded = DecodeListText(text);
    const double decodeS = t.nsecsElapsed() / 1e9;

    const double catS = catSeconds(st.strListFile, tmp.filePath(QStringLiteral("cat-copy.txt")));

    std::printf("rows %lld, list file %lld bytes, clipboard %lld chars\n",
                static_cast<long long>(rows), static_cast<long long>(bytes),
                static_cast<long long>(copyChars));
    std::printf("cat of the same bytes: %.3f s\n", catS);
    std::printf("copy:  %.3f s (%.2fx cat), longest stretch without events %.1f ms\n", copyS,
                copyS / catS, copyGap * 1000);
    std::printf("save:  %.3f s (%.2fx cat), longest stretch without events %.1f ms\n", saveS,
                saveS / catS, saveGap * 1000);
    std::printf(
        "of which: the UTF-8 text %.3f s, decoding it for the clipboard %.3f s (%lld chars)\n",
        buildS, decodeS, static_cast<long long>(decoded.size()));

    // Refills the store with the preview count and lists every row in order.
    fillMany(st.DBArr, previewRows);
    PrintSource src;
    src.store = &st.DBArr;
    for (qint64 r = 1; r <= previewRows; ++r)
        src.rows.push_back(r);
    src.captions = {QStringLiteral("file name"), QStringLiteral("last modified"),
                    QStringLiteral("size(KB)")};
    double firstPageS = -1;
    t.restart();
    // Queued before GridPrint, this fires once an event loop runs. It records the time and closes
    // each open preview dialog so GridPrint can return. If no dialog is open by then, firstPageS
    // stays -1 and is printed as that.
    QTimer::singleShot(0, &app, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<QPrintPreviewDialog *>(w)) {
                firstPageS = t.nsecsElapsed() / 1e9;
                dlg->reject();
            }
    });
    GridPrint(nullptr, src, QStringLiteral("/bench/*.* (rows)"), false, 0);
    std::printf("preview of %lld rows shown after %.3f s\n", static_cast<long long>(previewRows),
                firstPageS);
    return 0;
}
