#pragma once

// Printing the list: a preview window or straight to the printer, all rows or
// the selected ones. One printer object serves the whole run, so what the
// user chooses under "Page Setup" holds for every later print and preview.

#include "output/ListPrinter.h"

#include <QDateTime>
#include <QString>

class QPrinter;
class QWidget;

// The printer of the run, made on first use.
QPrinter &RunPrinter();

// The page setup dialog on the run's printer.
void PageSetup(QWidget *parent);

// "Lystrand - " + date and time + " [" + text + "]" for all rows (selection
// 0); "Lystrand - " + date and time + " (selected Rows) " for the selected
// rows. The text's "\" are shown as "/".
QString PrintPageHeader(const QString &statusText, int selection, const QDateTime &now);

// Prints (direct) or previews the rows. `grid` gets a white background while
// the pages are made and its own back afterwards; it may be null. Without any
// printer a direct print returns quietly.
void GridPrint(QWidget *grid, const PrintSource &source, const QString &statusText, bool direct,
               int selection);

// The same pages, written as a PDF file with the run's page setup.
bool GridPrintToPdf(const PrintSource &source, const QString &statusText, int selection,
                    const QString &pdfPath);
