#include "output/GridPrint.h"

#include "platform/MessageBox.h"
#include "platform/Regional.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QToolBar>

#include <algorithm>
#include <memory>

namespace {
QString slashed(QString text)
{
    return text.replace(u'\\', u'/');
}

PrintSource inGridOrder(PrintSource source)
{
    // The store is kept in the grid's order, so row numbers give the printed order.
    std::sort(source.rows.begin(), source.rows.end());
    return source;
}

bool printToPdf(ListPrinter &pages, const QString &pdfPath)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageLayout(RunPrinter().pageLayout());
    pdf.setOutputFileName(pdfPath);
    return pages.Print(&pdf);
}

// Asks where to put a PDF copy of the pages (in the documents folder unless
// the user goes elsewhere) and writes it; a file that cannot be written is
// said, not passed over.
void savePdfFromPreview(QWidget *parent, ListPrinter &pages)
{
    static QString lastFolder;
    if (lastFolder.isEmpty()) {
        lastFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (lastFolder.isEmpty() || !QFileInfo(lastFolder).isDir())
            lastFolder = QDir::homePath();
    }
    QFileDialog dialog(parent, QStringLiteral("Save as PDF"), lastFolder,
                       QStringLiteral("PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("savePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QStringLiteral("Lystrand list.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    lastFolder = QFileInfo(path).absolutePath();
    if (!printToPdf(pages, path))
        platform::MsgBox(QStringLiteral("The PDF file could not be written: ") +
                             QDir::toNativeSeparators(path),
                         platform::MsgIcon::Critical);
}

// Gives a widget a white background for a scope.
class WhiteBackground
{
public:
    explicit WhiteBackground(QWidget *w) : w_(w)
    {
        if (!w_)
            return;
        saved_ = w_->palette();
        QPalette white = saved_;
        white.setColor(QPalette::Base, Qt::white);
        white.setColor(QPalette::Window, Qt::white);
        w_->setPalette(white);
    }
    ~WhiteBackground()
    {
        if (w_)
            w_->setPalette(saved_);
    }
    WhiteBackground(const WhiteBackground &) = delete;
    WhiteBackground &operator=(const WhiteBackground &) = delete;

private:
    QWidget *w_;
    QPalette saved_;
};
} // namespace

QPrinter &RunPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Qt's default border is a few millimetres: text then runs into the
        // part of the sheet that most printers cannot reach (3-6 mm) and
        // crowds the edge. 12 mm on every side clears any such border and
        // still leaves nine tenths of an A4 or Letter page to the list.
        // The page setup dialog changes it for the rest of the run.
        printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    }
    return *printer;
}

void PageSetup(QWidget *parent)
{
    QPageSetupDialog dialog(&RunPrinter(), parent);
    dialog.exec();
}

QString PrintPageHeader(const QString &statusText, int selection, const QDateTime &now)
{
    const QString head = QStringLiteral("Lystrand - ") + platform::DateTimeText(now);
    if (selection != 0)
        return head + QStringLiteral(" (selected Rows) ");
    return head + QStringLiteral(" [") + slashed(statusText) + u']';
}

void GridPrint(QWidget *grid, const PrintSource &source, const QString &statusText, bool direct,
               int selection)
{
    const QString caption = slashed(statusText);
    const QString header = PrintPageHeader(statusText, selection, QDateTime::currentDateTime());
    WhiteBackground white(grid);
    ListPrinter pages(inGridOrder(source), header);

    if (direct) {
        if (QPrinterInfo::defaultPrinter().isNull())
            return;
        QPrinter &printer = RunPrinter();
        printer.setOutputFormat(QPrinter::NativeFormat);
        pages.Print(&printer);
        return;
    }

    QPrintPreviewDialog preview(&RunPrinter(), grid ? grid->window() : nullptr);
    preview.setWindowTitle(caption);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&pages](QPrinter *printer) { pages.Print(printer); });
    if (QToolBar *bar = preview.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *savePdf = bar->addAction(QStringLiteral("Save as PDF…"));
        QObject::connect(savePdf, &QAction::triggered, &preview,
                         [&preview, &pages] { savePdfFromPreview(&preview, pages); });
    }
    preview.exec();
}

bool GridPrintToPdf(const PrintSource &source, const QString &statusText, int selection,
                    const QString &pdfPath)
{
    ListPrinter pages(inGridOrder(source),
                      PrintPageHeader(statusText, selection, QDateTime::currentDateTime()));
    return printToPdf(pages, pdfPath);
}
