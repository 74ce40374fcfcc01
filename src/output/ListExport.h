#pragma once

// The list in the formats a user can save it in: the list file's own format,
// tab-separated text (the clipboard's), CSV, a web page and a PDF of the
// printed pages. The window's "Save as..." and the command-line lister both
// write through these, so one list gives the same bytes either way.

#include "output/ListPrinter.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FileRowStore;
class QFont;

enum class ExportFormat { List, Tsv, Csv, Html, Pdf };
// Every format, in the order above.
inline constexpr ExportFormat kExportFormats[] = {ExportFormat::List, ExportFormat::Tsv,
                                                  ExportFormat::Csv, ExportFormat::Html,
                                                  ExportFormat::Pdf};

// By its name on the command line: "list", "tsv", "csv", "html", "pdf".
std::optional<ExportFormat> ExportFormatByName(const QString &name);
QString ExportFormatName(ExportFormat format);
// The file name suffix without the dot.
QString ExportSuffix(ExportFormat format);

// What a list says about itself besides its rows.
struct ExportInfo
{
    QString summary;      // the summary line ("FOLDER/PATTERN (N Rows/x KB)")
    QStringList captions; // column headers, with the sort mark as the grid shows them
    int sortCol = 1;      // store column 1..3
    int sortOrder = 0;    // 0 ascending, 1 descending
};

// Receives the text in pieces; false stops the writing.
using ExportSink = std::function<bool(QByteArrayView)>;

// Writes a text format (all but Pdf) into `sink`. Yields to the window between
// rows. False when the sink refused a piece or the list changed meanwhile.
bool WriteListText(const FileRowStore &store, ExportFormat format, const ExportInfo &info,
                   const ExportSink &sink);

// The column captions of the grid for a sort state: "< " or "> " before the
// sort column's name.
QStringList SortedCaptions(const QStringList &names, int sortCol, int sortOrder);

// Writes the list to `path` in the format, replacing the file as a whole or
// not at all. `pages` is what a PDF shows (the grid's rows, headers and
// style). On failure `error` says why.
bool ExportListToFile(const FileRowStore &store, ExportFormat format, const ExportInfo &info,
                      const PrintSource &pages, const QString &path, QString *error);
