/*
 * Tests printing the file grid, mostly through GridPrintToPdf, and reads the PDFs back with the
 * poppler tools pdftotext, pdfinfo and pdftoppm, which run() starts as child processes.
 * initTestCase fills store_ once and all_ with every 1-based row number, and the other slots share
 * both. source() wraps a row list and the three captions into a PrintSource. Page text is checked
 * for headers, captions, page numbers and row order, word boxes for alignment, and a 72 dpi
 * rendering for row colours. The preview tests drive GridPrint's modal dialogs from single-shot
 * timers, and pageSetupHoldsForTheRun changes the shared RunPrinter and sets it back to portrait
 * at its end.
 */
#include "StoreFixture.h"
#include "output/GridPrint.h"
#include "platform/Regional.h"
#include "support/TestSupport.h"

#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {
const QDateTime kTime(QDate(2003, 9, 9), QTime(14, 35, 12));
// %1 takes the row count. The backslashes are kept so the tests can check that headers and titles
// show slashes instead.
const QString kStatus = QStringLiteral("C:\\Data\\*.* (%1 Rows/345,6 KB)");

// Waits up to 60 s and returns standard output only, so a missing or failing tool yields empty
// text and the checks that follow fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (1-based) as pdftotext reads it in drawing order.
QString pageText(const QString &pdf, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// Reads the "Pages:" line of pdfinfo, and returns -1 when that line is absent.
int pageCount(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The PrintSource keeps a pointer to store, so the store must outlive the print call. rows holds
// 1-based row numbers.
PrintSource source(const FileRowStore &store, std::vector<qint64> rows)
{
    PrintSource s;
    s.store = &store;
    s.rows = std::move(rows);
    s.captions = {QStringLiteral("file name"), QStringLiteral("last modified"),
                  QStringLiteral("size(KB)")};
    return s;
}

// Every word of page 1 with its box in points, as pdftotext -bbox reads it.
struct Word
{
    QString text;
    QRectF box;
};
QList<Word> pageWords(const QString &pdf)
{
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                              QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // -bbox writes each word as an HTML element with its corner coordinates. The captures are
    // xMin, yMin, xMax, yMax and the text, in that order.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// Returns the first word with exactly this text, or an empty Word with a null box, whose right()
// is 0.
Word findWord(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return w;
    return {};
}
} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp_;
    FileRowStore store_;
    std::vector<qint64> all_;

private Q_SLOTS:
    void initTestCase()
    {
        // Enough rows for several pages, and one name far wider than its column.
        std::vector<testfixture::Row> rows;
        rows.push_back({"", "Archive", std::nullopt, kTime});
        // 260 n's between "long" and "end.txt", far wider than the name column, so the name has to
        // wrap.
        rows.push_back({"", QByteArray("long") + QByteArray(260, 'n') + "end.txt", 5, kTime});
        for (int i = 0; i < 200; ++i)
            rows.push_back({"", "row" + QByteArray::number(1000 + i) + ".txt", 2048, kTime});
        // Not ASCII: measured through the font, not the character-width table.
        rows.push_back(
            {"", QByteArray("lang") + QByteArray("\xC3\x9C").repeated(150) + "ende.txt", 7, kTime});
        testfixture::fill(store_, rows);
        // UpperBound(1) is the last row number, so all_ lists every row from 1 upwards.
        for (qint64 r = 1; r <= store_.UpperBound(1); ++r)
            all_.push_back(r);
    }

    void allRows()
    {
        const QString pdf = tmp_.filePath(QStringLiteral("all.pdf"));
        // Mode 0 prints the given rows with the status text in the header.
        QVERIFY(GridPrintToPdf(source(store_, all_), kStatus.arg(202), 0, pdf));
        const int pages = pageCount(pdf);
        // The rows need several pages, so there must be at least three.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QString everything;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pageText(pdf, p);
            const QStringList lines = text.split(u'\n');
            // The first line of every page is the header: the name, a date-time, and the status in
            // brackets with backslashes turned into slashes.
            QVERIFY2(QRegularExpression(QStringLiteral("^Lystrand - .+ \\[C:/Data/\\*\\.\\* \\(202 "
                                                       "Rows/345,6 KB\\)\\]$"))
                         .match(lines.first())
                         .hasMatch(),
                     qPrintable(lines.first()));
            QVERIFY(text.contains(QStringLiteral("file name")));
            QVERIFY(text.contains(QStringLiteral("last modified")));
            QVERIFY(text.contains(QStringLiteral("size(KB)")));
            QVERIFY2(text.contains(QStringLiteral("Page: %1").arg(p)), qPrintable(text));
            everything += text;
        }
        // Rows in order, none lost, the long name wrapped but whole.
        QVERIFY(everything.indexOf(QStringLiteral(" Archive")) <
                everything.indexOf(QStringLiteral("row1000.txt")));
        QVERIFY(everything.indexOf(QStringLiteral("row1000.txt")) <
                everything.indexOf(QStringLiteral("row1199.txt")));
        QVERIFY(everything.contains(QStringLiteral("Directory")));
        // The long names wrap over several lines, so line breaks are removed before checking that
        // they appear whole.
        QString joined = everything;
        joined.remove(u'\n');
        QVERIFY(joined.contains(QStringLiteral("long") + QString(260, u'n') +
                                QStringLiteral("end.txt")));
        QVERIFY(joined.contains(QStringLiteral("lang") + QString(150, QChar(0xDC)) +
                                QStringLiteral("ende.txt")));
        // Date and size share one line, and the 2048-byte rows print as 2 KB.
        QVERIFY(everything.contains(platform::DateTimeText(kTime) + u' ' +
                                    platform::FormatStandard(2)));
    }

    void selectedRows()
    {
        const QString pdf = tmp_.filePath(QStringLiteral("sel.pdf"));
        // Handed over in selection order; printed in the grid's order.
        QVERIFY(GridPrintToPdf(source(store_, {10, 5}), kStatus.arg(202), 1, pdf));
        // Rows 1 and 2 are the folder and the long name, so row n holds row(997+n).txt: row 5 is
        // row1002.txt and row 10 is row1007.txt.
        QCOMPARE(pageCount(pdf), 1);
        const QString text = pageText(pdf, 1);
        const QString header = text.split(u'\n').first();
        // In mode 1 the header says "selected Rows" instead of the status, and may end in a space.
        QVERIFY2(QRegularExpression(QStringLiteral("^Lystrand - .+ \\(selected Rows\\) ?$"))
                     .match(header)
                     .hasMatch(),
                 qPrintable(header));
        QVERIFY(!text.contains(QStringLiteral("C:/Data")));
        QVERIFY(text.indexOf(QStringLiteral("row1002.txt")) <
                text.indexOf(QStringLiteral("row1007.txt")));
        // Row 6 lies between the two selected rows but was not selected.
        QVERIFY(!text.contains(QStringLiteral("row1003.txt")));
        QVERIFY(text.contains(QStringLiteral("Page: 1")));
    }

    void headerText()
    {
        const QDateTime now(QDate(2003, 9, 9), QTime(14, 35, 12));
        const QString when = platform::DateTimeText(now);
        // Backslashes become slashes inside the brackets.
        QCOMPARE(PrintPageHeader(QStringLiteral("C:\\Data\\x"), 0, now),
                 QStringLiteral("Lystrand - ") + when + QStringLiteral(" [C:/Data/x]"));
        QCOMPARE(PrintPageHeader(QStringLiteral("C:\\Data\\x"), 1, now),
                 QStringLiteral("Lystrand - ") + when + QStringLiteral(" (selected Rows) "));
    }

    void rowsLookLikeTheGrid()
    {
        // Sizes stand to the right like in the grid; the first row is white and
        // the second pale yellow, as the grid draws them.
        FileRowStore store;
        // 2 << 30 bytes is 2 GiB, the widest size, to test right alignment against narrow ones.
        testfixture::fill(store, {{"", "first.txt", 5, kTime},
                                  {"", "second.txt", qint64(2) << 30, kTime},
                                  {"", "third.txt", 20480, kTime},
                                  {"", "Folder", std::nullopt, kTime}});
        const QString pdf = tmp_.filePath(QStringLiteral("look.pdf"));
        QVERIFY(GridPrintToPdf(source(store, {1, 2, 3, 4}), kStatus.arg(4), 0, pdf));

        const QList<Word> words = pageWords(pdf);
        // Expected KB texts: 5 bytes give 5/1024, 2 GiB gives 2*1024*1024, and 20480 gives 20. The
        // folder's text and the caption must line up with them too.
        const QStringList sizes{platform::FormatStandard(5 / 1024.0),
                                platform::FormatStandard(2 * 1024.0 * 1024.0),
                                platform::FormatStandard(20.0), QStringLiteral("Directory"),
                                QStringLiteral("size(KB)")};
        // findWord's empty result has a right edge of 0, so the next check also proves that the
        // first size was found.
        const qreal right = findWord(words, sizes.first()).box.right();
        QVERIFY(right > 0);
        for (const QString &size : sizes) {
            const Word w = findWord(words, size);
            QVERIFY2(!w.text.isEmpty(), qPrintable(size));
            // All right edges lie within one point of each other.
            QVERIFY2(qAbs(w.box.right() - right) < 1.0, qPrintable(size));
        }
        // The wide number must start more than 10 points further left, which only right alignment
        // produces.
        QVERIFY(findWord(words, sizes[1]).box.left() < findWord(words, sizes[0]).box.left() - 10);

        // Page 1 at 72 dpi: one pixel per point. Sample the blank between the
        // name and the date of each row.
        const QString png = tmp_.filePath(QStringLiteral("look"));
        // At 72 dpi one PDF point is one pixel, so word boxes map straight to image coordinates.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, png});
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        const qreal dateLeft =
            findWord(words, platform::DateTimeText(kTime).section(u' ', 0, 0)).box.left();
        auto background = [&](const QString &name) {
            const Word w = findWord(words, name);
            // Midway between the name's right edge and the date's left edge, at the word's
            // vertical centre, where only background is drawn.
            const int x = int((w.box.right() + dateLeft) / 2);
            return page.pixelColor(x, int(w.box.center().y()));
        };
        QCOMPARE(background(QStringLiteral("first.txt")), QColor(Qt::white));
        QCOMPARE(background(QStringLiteral("second.txt")), ListPrinter::EvenRowColor());
        QCOMPARE(background(QStringLiteral("third.txt")), QColor(Qt::white));
    }

    void previewSavesPdf()
    {
        // The preview's PDF copy: the suffix added when left out, and a file
        // that cannot be written said in a message.
        const QString home = tmp_.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        // HOME is redirected so the file dialog's start folder can be checked, and it is restored
        // at the end.
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        testsupport::MsgBoxRecorder boxes;
        QString startFolder, suggested;
        // GridPrint blocks in the preview's modal loop, so the timers below run inside that loop.
        auto saveTo = [&](const QString &answer) {
            // Runs once the preview is open: it queues the file dialog step, then triggers "Save
            // as PDF…", which opens the file dialog modally.
            QTimer::singleShot(0, [&, answer] {
                auto *preview =
                    qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
                QVERIFY(preview);
                // Queued before the trigger, so it runs inside the file dialog's own loop.
                QTimer::singleShot(0, [&, answer] {
                    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                    QVERIFY(dlg);
                    startFolder = dlg->directory().absolutePath();
                    suggested = dlg->selectedFiles().value(0);
                    dlg->selectFile(answer);
                    QMetaObject::invokeMethod(dlg, "accept");
                    // Rejecting the preview afterwards lets GridPrint return to the test.
                    QTimer::singleShot(0, preview, &QDialog::reject);
                });
                for (QAction *a : preview->findChild<QToolBar *>()->actions())
                    if (a->text() == QStringLiteral("Save as PDF…"))
                        a->trigger();
            });
            GridPrint(nullptr, source(store_, {1, 2, 3}), kStatus.arg(3), false, 0);
        };

        // No suffix is given, so copy.pdf must be written.
        saveTo(tmp_.filePath(QStringLiteral("copy")));
        QCOMPARE(startFolder, QDir(home).absolutePath());
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Lystrand list.pdf"));
        QVERIFY(QFileInfo::exists(tmp_.filePath(QStringLiteral("copy.pdf"))));
        QVERIFY(pageText(tmp_.filePath(QStringLiteral("copy.pdf")), 1)
                    .contains(QStringLiteral("row1000.txt")));
        QVERIFY(boxes.calls.isEmpty());

        // copy.pdf is a file, so a path beneath it cannot be created.
        const QString blocked = tmp_.filePath(QStringLiteral("copy.pdf/inside.pdf"));
        saveTo(blocked);
        QCOMPARE(boxes.texts(), QStringList{"The PDF file could not be written: " + blocked});
        // The failure is reported with a critical icon.
        QCOMPARE(boxes.calls.first().icon, platform::MsgIcon::Critical);
        qputenv("HOME", savedHome);
    }

    void pageSetupHoldsForTheRun()
    {
        // What the page setup dialog changes on the run's printer.
        RunPrinter().setPageOrientation(QPageLayout::Landscape);
        // GridPrintToPdf takes RunPrinter's layout, so the PDF page must be landscape, wider than
        // it is tall.
        const QString pdf = tmp_.filePath(QStringLiteral("landscape.pdf"));
        QVERIFY(GridPrintToPdf(source(store_, all_), kStatus.arg(202), 0, pdf));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const auto m =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        QVERIFY(m.hasMatch());
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), qPrintable(info));

        // The preview uses the same printer, shows the caption with slashes,
        // offers a PDF copy, and leaves the grid's colours as they were.
        QTableView grid;
        QPalette pal = grid.palette();
        // A non-white base colour, so the test can see it replaced while the preview is open and
        // restored after.
        pal.setColor(QPalette::Base, QColor(10, 20, 30));
        grid.setPalette(pal);
        QString title;
        bool landscape = false, hasSaveAction = false, whileWhite = false;
        // Runs in the preview's modal loop: it finds the preview among the top-level widgets,
        // records what it shows, and rejects it.
        QTimer::singleShot(0, &grid, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dlg = qobject_cast<QPrintPreviewDialog *>(w)) {
                    title = dlg->windowTitle();
                    landscape =
                        dlg->printer()->pageLayout().orientation() == QPageLayout::Landscape;
                    for (QAction *a : dlg->findChild<QToolBar *>()->actions())
                        hasSaveAction =
                            hasSaveAction || a->text() == QStringLiteral("Save as PDF…");
                    whileWhite = grid.palette().color(QPalette::Base) == Qt::white;
                    dlg->reject();
                }
            }
        });
        GridPrint(&grid, source(store_, all_), kStatus.arg(202), false, 0);
        QCOMPARE(title, QStringLiteral("C:/Data/*.* (202 Rows/345,6 KB)"));
        QVERIFY(landscape);
        QVERIFY(hasSaveAction);
        QVERIFY(whileWhite);
        QCOMPARE(grid.palette().color(QPalette::Base), QColor(10, 20, 30));
        RunPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    void directWithoutPrinterIsQuiet()
    {
        // Without a default printer a direct print has nowhere to go. With one it would really
        // print, so the test is skipped.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here");
        QTableView grid;
        const QColor before = grid.palette().color(QPalette::Base);
        // true asks for a direct print, without a preview.
        GridPrint(&grid, source(store_, all_), kStatus.arg(202), true, 0);
        QCOMPARE(grid.palette().color(QPalette::Base), before);
        QVERIFY(QApplication::topLevelWidgets().size() <= 1);
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
