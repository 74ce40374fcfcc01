// Dates as every output shows them: the locale's short date with the year in
// four digits (a 1950 file and a 2050 file read apart), the rest of the
// locale's format as it is. Each locale runs in a process of its own, since
// the system locale is read once; the lines expected are written out in full.

#include "filelist/FileGridModel.h"
#include "output/ListPrinter.h"
#include "output/ListText.h"
#include "output/StoreFixture.h"
#include "platform/Regional.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLocale>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Environment variable naming the locale; when it is set, this process is the child for that one
// locale.
const char *const kChildLocale = "LYSTRAND_REGIONAL_LOCALE";

// The 1950 and 2050 times differ only in the century, so a two-digit year would make them read the
// same.
const QDateTime kNotes(QDate(2003, 9, 9), QTime(14, 35, 12));
const QDateTime k1950(QDate(1950, 6, 15), QTime(8, 30, 0));
const QDateTime k2050(QDate(2050, 6, 15), QTime(8, 30, 0));
// DateTimeText shows a time of exactly midnight as a date only, as the fourth expected cell of
// each locale shows.
const QDateTime kMidnight(QDate(2004, 1, 31), QTime(0, 0, 0));

// The Archive row has no size. In the list file it becomes "Directory", and its name gets a
// leading space.
void fillSample(FileRowStore &store)
{
    testfixture::fill(store, {
                                 {"", "notes.txt", 1280, kNotes},
                                 {"", "old.txt", 0, k1950},
                                 {"", "new.txt", 0, k2050},
                                 {"", "Archive", std::nullopt, kMidnight},
                             });
}

// The expected texts of one locale, written out.
struct Expected
{
    QString shortFormat;
    QStringList cells; // column 2 of the sample rows, in order
    QByteArray listFile;
};

// Any locale not starting with en_US gets the German expectations; main runs only these two
// locales. The size column is in KB with two decimals, using the locale's decimal separator: 1280
// bytes / 1024 = 1.25, shown as "1.25" or "1,25".
Expected expectedFor(const QByteArray &locale)
{
    if (locale.startsWith("en_US")) {
        return {QStringLiteral("M/d/yyyy"),
                {QStringLiteral("9/9/2003 2:35:12 PM"), QStringLiteral("6/15/1950 8:30:00 AM"),
                 QStringLiteral("6/15/2050 8:30:00 AM"), QStringLiteral("1/31/2004")},
                QByteArray("notes.txt;9/9/2003 2:35:12 PM;1.25\r\n"
                           "old.txt;6/15/1950 8:30:00 AM;0.00\r\n"
                           "new.txt;6/15/2050 8:30:00 AM;0.00\r\n"
                           " Archive;1/31/2004;Directory\r\n")};
    }
    return {QStringLiteral("dd.MM.yyyy"),
            {QStringLiteral("09.09.2003 14:35:12"), QStringLiteral("15.06.1950 08:30:00"),
             QStringLiteral("15.06.2050 08:30:00"), QStringLiteral("31.01.2004")},
            QByteArray("notes.txt;09.09.2003 14:35:12;1,25\r\n"
                       "old.txt;15.06.1950 08:30:00;0,00\r\n"
                       "new.txt;15.06.2050 08:30:00;0,00\r\n"
                       " Archive;31.01.2004;Directory\r\n")};
}
} // namespace

class TestRegional : public QObject
{
    Q_OBJECT

private:
    Expected expected_;

private Q_SLOTS:
    // Cuts the requested locale at the dot, so "de_DE.UTF-8" becomes "de_DE", and requires the
    // system locale to match. A locale missing on the machine then fails here instead of falling
    // back quietly.
    void initTestCase()
    {
        const QByteArray locale = qgetenv(kChildLocale);
        QCOMPARE(QLocale::system().name().toUtf8(), locale.left(locale.indexOf('.')));
        expected_ = expectedFor(locale);
    }

    void shortDateHasFourDigitYear()
    {
        QCOMPARE(platform::ShortDateFormat(), expected_.shortFormat);
        QCOMPARE(platform::DateTimeText(kNotes), expected_.cells[0]);
        QCOMPARE(platform::DateTimeText(k1950), expected_.cells[1]);
        QCOMPARE(platform::DateTimeText(k2050), expected_.cells[2]);
        QCOMPARE(platform::DateTimeText(kMidnight), expected_.cells[3]);
    }

    void grid()
    {
        FileRowStore store;
        fillSample(store);
        FileGridModel model;
        model.SetStore(&store);
        QStringList cells;
        // Column 1 of the model is the date column; rows are indexed from 0.
        for (int r = 0; r < 4; ++r)
            cells << model.data(model.index(r, 1), Qt::DisplayRole).toString();
        QCOMPARE(cells, expected_.cells);
    }

    void clipboardAndListFile()
    {
        FileRowStore store;
        fillSample(store);
        QByteArray listFile;
        QVERIFY(BuildListText(store, ';', listFile));
        QCOMPARE(listFile, expected_.listFile);
        QByteArray clipboard;
        QVERIFY(BuildListText(store, '\t', clipboard));
        // The clipboard text is the list-file text with tabs where the semicolons were.
        QCOMPARE(clipboard, QByteArray(expected_.listFile).replace(';', '\t'));
    }

    void print()
    {
        FileRowStore store;
        fillSample(store);
        PrintSource src;
        src.store = &store;
        src.rows = {1, 2, 3, 4};
        src.captions = QStringList{QStringLiteral("file name"), QStringLiteral("last modified"),
                                   QStringLiteral("size(KB)")};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        {
            QPdfWriter writer(pdf);
            ListPrinter printer(src, QStringLiteral("Lystrand"));
            QVERIFY(printer.Print(&writer));
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Only the text before the first space of each cell, the date, is searched for in the
        // extracted text.
        for (const QString &cell : std::as_const(expected_.cells))
            QVERIFY2(text.contains(cell.section(u' ', 0, 0)), qPrintable(text));
    }
};

// Without the locale variable set, the process is the parent: RunPerLocale runs one child per
// locale. A child creates a QApplication and runs the tests under its locale.
int main(int argc, char **argv)
{
    // Once per locale, each in a process of its own.
    if (!qEnvironmentVariableIsSet(kChildLocale))
        return testsupport::RunPerLocale(
            argc, argv, kChildLocale,
            {QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8")});
    QApplication app(argc, argv);
    TestRegional test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regional.moc"
