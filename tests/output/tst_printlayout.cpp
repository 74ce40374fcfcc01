// How the printed list uses the page: dates, sizes and column headers on one
// line, long names wrapped in the rest of the width, and the default border.
// Runs with German regional settings so that the expected texts are fixed.

#include "StoreFixture.h"
#include "output/GridPrint.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QDateTime kTime(QDate(2003, 9, 9), QTime(14, 35, 12));

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word
{
    QString text;
    QRectF box;
};

// Every word of one page with its box in points, as pdftotext -bbox reads it.
QList<Word> pageWords(const QString &pdf, int page)
{
    const QString html =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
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

QList<Word> wordsNamed(const QList<Word> &words, const QString &text)
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.text == text)
            out.append(w);
    return out;
}

bool sameLine(const Word &a, const Word &b)
{
    return qAbs(a.box.top() - b.box.top()) < 1.0;
}

PrintSource source(const FileRowStore &store)
{
    PrintSource s;
    s.store = &store;
    for (qint64 r = 1; r <= store.UpperBound(1); ++r)
        s.rows.push_back(r);
    s.captions = {QStringLiteral("file name"), QStringLiteral("last modified"),
                  QStringLiteral("size(KB)")};
    return s;
}

const QStringList kLongName{"Quarterly", "report", "of",      "the",       "north-east",
                            "region",    "for",    "the",     "financial", "year",
                            "2019,",     "final",  "version", "as",        "approved",
                            "by",        "the",    "board",   "of",        "directors.docx"};
} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp_;

private Q_SLOTS:
    void datesSizesAndHeadersStayWhole();
    void defaultBorder();
    void narrowPage();
};

void TestPrintLayout::datesSizesAndHeadersStayWhole()
{
    FileRowStore store;
    testfixture::fill(store, {{"", "Archive", std::nullopt, kTime},
                              {"projects/client-042/", "budget.xlsx", 43410606, kTime},
                              {"projects/client-042/", kLongName.join(u' ').toUtf8(), 5, kTime},
                              {"", "notes.txt", 2048, kTime},
                              {"", "tiny.txt", 1, kTime}});
    const QString pdf = tmp_.filePath(QStringLiteral("layout.pdf"));
    QVERIFY(GridPrintToPdf(source(store), QStringLiteral("/data/*.* (5 Rows)"), 0, pdf));
    const QList<Word> words = pageWords(pdf, 1);
    QVERIFY(!words.isEmpty());

    // Headers on one line each, "size(KB)" whole.
    const Word file = wordsNamed(words, "file").value(0);
    QVERIFY(sameLine(file, wordsNamed(words, "name").value(0)));
    QVERIFY(sameLine(file, wordsNamed(words, "last").value(0)));
    QVERIFY(sameLine(file, wordsNamed(words, "modified").value(0)));
    QCOMPARE(wordsNamed(words, "size(KB)").size(), 1);
    QVERIFY(sameLine(file, wordsNamed(words, "size(KB)").value(0)));

    // Each row's date and time whole and on one line (the date just left of
    // the time), and the sizes whole.
    static const QRegularExpression germanDate(QStringLiteral("^09\\.09\\.(20)?03$"));
    QList<Word> dates;
    const QList<Word> times = wordsNamed(words, "14:35:12");
    QCOMPARE(times.size(), 5);
    for (const Word &time : times) {
        Word date;
        for (const Word &w : words)
            if (sameLine(w, time) && w.box.right() < time.box.left() &&
                w.box.right() > date.box.right())
                date = w;
        QVERIFY2(germanDate.match(date.text).hasMatch(), qPrintable(date.text));
        QVERIFY(time.box.left() - date.box.right() < 10);
        dates.append(date);
    }
    for (const QString size : {"Directory", "42.393,17", "0,00", "2,00"})
        QVERIFY2(!wordsNamed(words, size).isEmpty(), qPrintable(size));
    QVERIFY(sameLine(wordsNamed(words, "42.393,17").value(0),
                     wordsNamed(words, "projects/client-042/budget.xlsx").value(0)));

    // The long name wraps inside its column, left of the dates; its row grows,
    // and the next row starts below its last line.
    QStringList printed = kLongName;
    printed.first().prepend(QStringLiteral("projects/client-042/"));
    QList<Word> nameWords;
    for (const QString &part : std::as_const(printed)) {
        const Word w = wordsNamed(words, part).value(0);
        QVERIFY2(!w.text.isEmpty(), qPrintable(part));
        nameWords.append(w);
    }
    const qreal dateLeft = dates.first().box.left();
    qreal lastLine = 0;
    for (const Word &w : nameWords) {
        QVERIFY2(w.box.right() < dateLeft, qPrintable(w.text));
        lastLine = std::max(lastLine, w.box.top());
    }
    QVERIFY(nameWords.last().box.top() > nameWords.first().box.top() + 1.0);
    QVERIFY(wordsNamed(words, "notes.txt").value(0).box.top() > lastLine + 1.0);
    // The name column has the page's width but for the date and size columns.
    const Word sizeHead = wordsNamed(words, "size(KB)").value(0);
    QVERIFY(dateLeft > sizeHead.box.right() - 200);
}

void TestPrintLayout::defaultBorder()
{
    const QMarginsF margins = RunPrinter().pageLayout().margins(QPageLayout::Millimeter);
    QCOMPARE(margins, QMarginsF(12, 12, 12, 12));

    // On paper: the header starts 12 mm (34 pt) from the left and top edges.
    FileRowStore store;
    testfixture::fill(store, {{"", "a.txt", 1, kTime}});
    const QString pdf = tmp_.filePath(QStringLiteral("border.pdf"));
    QVERIFY(GridPrintToPdf(source(store), QStringLiteral("/data"), 0, pdf));
    const Word head = wordsNamed(pageWords(pdf, 1), "Lystrand").value(0);
    QVERIFY2(head.box.left() >= 33.5 && head.box.left() < 36,
             qPrintable(QString::number(head.box.left())));
    QVERIFY2(head.box.top() >= 33.5 && head.box.top() < 40,
             qPrintable(QString::number(head.box.top())));
}

void TestPrintLayout::narrowPage()
{
    // A page too narrow for whole dates (a label printer): the name keeps a
    // quarter of the width, dates and sizes wrap, and nothing is lost.
    const QPageLayout saved = RunPrinter().pageLayout();
    RunPrinter().setPageLayout(QPageLayout(QPageSize(QSizeF(50, 120), QPageSize::Millimeter),
                                           QPageLayout::Portrait, QMarginsF(3, 3, 3, 3),
                                           QPageLayout::Millimeter));
    FileRowStore store;
    testfixture::fill(store, {{"", "alpha.txt", 43410606, kTime}, {"", "beta.txt", 1, kTime}});
    const QString pdf = tmp_.filePath(QStringLiteral("narrow.pdf"));
    const bool written = GridPrintToPdf(source(store), QStringLiteral("/data"), 0, pdf);
    RunPrinter().setPageLayout(saved);
    QVERIFY(written);
    QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    text.remove(u'\n');
    for (const QString part : {"alpha.txt", "beta.txt", "42.393,17", "14:35:12"})
        QVERIFY2(text.contains(part), qPrintable(part));
}

int main(int argc, char **argv)
{
    // The regional formats are read once, at start.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestPrintLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printlayout.moc"
