/*
 * Writes the row store as list text, tab-separated text, CSV, a self-contained HTML page or a PDF,
 * into a file that is replaced only on Commit. The text formats build their output in a ByteSink
 * and hand it to an ExportSink whenever it passes kChunkBytes, yielding to the event loop after
 * each row. A row loop that finds the store shorter than when it began returns false, and
 * ExportListToFile reports that as a changed list. A PDF is printed into a temporary file and then
 * copied into the target.
 */
#include "output/ListExport.h"

#include "filelist/FileRowStore.h"
#include "output/GridPrint.h"
#include "output/ListText.h"
#include "platform/EventYield.h"
#include "platform/FileNames.h"
#include "platform/WholeFile.h"

#include <QTemporaryFile>

#include <cstdio>
#include <ctime>

namespace {

// 1 MiB: a buffer at or above this size goes to the sink. The buffers reserve 4 KB more for the
// row that crosses the mark.
constexpr qsizetype kChunkBytes = 1 << 20;

// --- CSV ------------------------------------------------------------------------------

// A field as RFC 4180 wants it: quoted when it holds a quote, a comma or a
// line break (quotes doubled), else as it is.
void csvField(ByteSink &out, QByteArrayView text)
{
    // A first pass only decides whether quoting is needed, so an ordinary name is copied with one
    // Add.
    bool quote = false;
    for (const char c : text) {
        if (c == '"' || c == ',' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.Add(text);
        return;
    }
    out.Add('"');
    // Each quote is doubled: a"b,c becomes "a""b,c".
    for (const char c : text) {
        if (c == '"')
            out.Add('"');
        out.Add(c);
    }
    out.Add('"');
}

// ISO 8601 local time with the offset from UTC in force at that instant:
// 2003-09-09T14:35:12+02:00.
void isoLocalTime(ByteSink &out, qint64 secs)
{
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    char buf[64];
    int n;
    // localtime_r fills tm_gmtoff with the offset east of UTC in seconds, daylight saving at that
    // instant included.
    if (localtime_r(&t, &tm)) {
        const long off = tm.tm_gmtoff;
        const long a = off < 0 ? -off : off;
        // An offset of 19800 s gives a = 19800, 19800/3600 = 5 and 19800/60 % 60 = 30, so
        // "+05:30". A negative offset prints its absolute value after '-'.
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                          tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec, off < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    } else {
        // When the time cannot be converted, the raw seconds are written, so the field is never
        // empty.
        n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(secs));
    }
    out.Add(buf, n);
}

// The row's relative path and name as a person reads it (U+FFFD per byte that is not UTF-8).
QByteArray displayName(const FileRowStore &store, qint64 row)
{
    // Goes through DisplayFileName, so CSV and HTML carry the names as the grid shows them, not
    // the exact bytes the list format keeps.
    return platform::DisplayFileName(QByteArrayView(store.RelativePathBytes(row))).toUtf8();
}

// --- HTML -----------------------------------------------------------------------------

void htmlText(ByteSink &out, QByteArrayView text)
{
    // Escapes all five characters that are special in HTML text or in quoted attributes, so one
    // function serves both cell text and data-name values.
    for (const char c : text) {
        switch (c) {
        case '&':
            out.Add("&amp;", 5);
            break;
        case '<':
            out.Add("&lt;", 4);
            break;
        case '>':
            out.Add("&gt;", 4);
            break;
        case '"':
            out.Add("&quot;", 6);
            break;
        case '\'':
            out.Add("&#39;", 5);
            break;
        default:
            out.Add(c);
        }
    }
}

// For captions and the summary: converted to UTF-8, then escaped byte by byte.
void htmlText(ByteSink &out, const QString &text)
{
    htmlText(out, QByteArrayView(text.toUtf8()));
}

// Everything the page needs is in it: the style, the rows and a small script
// that sorts by a clicked header in the grid's order (folders first for names
// and sizes; a second click reverses everything). The policy lets the page
// load nothing from elsewhere.
const char kHtmlHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="Lystrand">
<title>)";

// Closes the title that holds the summary and opens the paragraph that shows it a second time.
// writeHtml fills both from info.summary.
const char kHtmlStyle[] = R"(</title>
<style>
body { font-family: sans-serif; font-size: 14px; margin: 1em; color: #000; background: #fff; }
p.summary { font-weight: bold; }
table { border-collapse: collapse; }
th, td { padding: 2px 10px; text-align: left; white-space: pre; }
th { background: #e0e0e0; border-bottom: 1px solid #000; }
th button { font: inherit; font-weight: bold; border: 0; background: none; padding: 0; cursor: pointer; }
td.size, th.size { text-align: right; }
tbody tr:nth-child(even) { background: #feffc1; }
</style>
</head>
<body>
<p class="summary">)";

// Rows compare by data-rank first (folders 0, files 1), except in column 1, the date. After that,
// names compare with a numeric collator at base sensitivity, and dates and sizes compare by
// data-key, where folders carry -1. Descending negates the whole result, rank included. mark()
// rewrites each button's text with the same "< "/"> " prefix that SortedCaptions puts on the
// grid's captions. The table's data-sort-col and data-sort-desc attributes give the starting
// state.
const char kHtmlScript[] = R"(</tbody>
</table>
<script>
(function () {
  var table = document.getElementById('list');
  var body = table.tBodies[0];
  var heads = table.tHead.rows[0].cells;
  var names = [];
  for (var i = 0; i < heads.length; i++) names.push(heads[i].getAttribute('data-name'));
  var col = +table.getAttribute('data-sort-col'), desc = table.getAttribute('data-sort-desc') === '1';
  var coll = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
  function mark() {
    for (var i = 0; i < heads.length; i++) {
      heads[i].firstChild.textContent = (i === col ? (desc ? '> ' : '< ') : '') + names[i];
      heads[i].setAttribute('aria-sort', i === col ? (desc ? 'descending' : 'ascending') : 'none');
    }
  }
  function sortBy(c) {
    desc = c === col ? !desc : false;
    col = c;
    var rows = Array.prototype.map.call(body.rows, function (r) {
      return { row: r, rank: +r.getAttribute('data-rank'),
               name: r.cells[0].textContent, key: +r.cells[c].getAttribute('data-key') };
    });
    rows.sort(function (x, y) {
      var d = c === 1 ? 0 : x.rank - y.rank;
      if (!d) d = c === 0 ? coll.compare(x.name, y.name) : x.key - y.key;
      return desc ? -d : d;
    });
    var frag = document.createDocumentFragment();
    rows.forEach(function (x) { frag.appendChild(x.row); });
    body.appendChild(frag);
    mark();
  }
  Array.prototype.forEach.call(heads, function (h, i) {
    h.firstChild.addEventListener('click', function () { sortBy(i); });
  });
})();
</script>
</body>
</html>
)";

// Writes the head, the summary, the header row, one row per store row and the script. It returns
// false when the sink refuses a chunk or the store shrinks during the write.
bool writeHtml(const FileRowStore &store, const ExportInfo &info, const ExportSink &sink)
{
    QByteArray buffer;
    buffer.reserve(kChunkBytes + 4096);
    ByteSink out(buffer);
    out.Add(kHtmlHead, qsizetype(sizeof kHtmlHead - 1));
    htmlText(out, info.summary);
    out.Add(kHtmlStyle, qsizetype(sizeof kHtmlStyle - 1));
    htmlText(out, info.summary);
    out.Add(QByteArrayView("</p>\n<table id=\"list\" data-sort-col=\""));
    // sortCol counts from 1 and the script's columns from 0: sortCol 3 (size) gives
    // data-sort-col="2".
    out.Add(QByteArray::number(info.sortCol - 1));
    out.Add(QByteArrayView("\" data-sort-desc=\""));
    out.Add(info.sortOrder != 0 ? '1' : '0');
    out.Add(QByteArrayView("\">\n<thead><tr>"));
    static const char *const kClass[3] = {"name", "date", "size"};
    for (int c = 0; c < 3; ++c) {
        // data-name holds the caption without its sort prefix, so the script can add its own,
        // while the button starts with the caption as given.
        QString bare = info.captions.value(c);
        if (bare.startsWith(QLatin1String("< ")) || bare.startsWith(QLatin1String("> ")))
            bare = bare.mid(2);
        out.Add(QByteArrayView("<th class=\""));
        out.Add(QByteArrayView(kClass[c]));
        out.Add(QByteArrayView("\" data-name=\""));
        htmlText(out, bare);
        out.Add(QByteArrayView("\" aria-sort=\""));
        out.Add(QByteArrayView(c + 1 != info.sortCol ? "none"
                               : info.sortOrder != 0 ? "descending"
                                                     : "ascending"));
        out.Add(QByteArrayView("\"><button type=\"button\">"));
        htmlText(out, info.captions.value(c));
        out.Add(QByteArrayView("</button></th>"));
    }
    out.Add(QByteArrayView("</tr></thead>\n<tbody>\n"));

    DateTextCache dates;
    SizeText sizes;
    // The row count is taken once. DoEvents can let the store shrink, and the check inside the
    // loop catches that before a row past the end is read.
    const qint64 last = store.UpperBound(1);
    for (qint64 row = 1; row <= last; ++row) {
        if (row > store.UpperBound(1))
            return false;
        const bool folder = store.IsFolderRow(row);
        // Rank 0 for folders keeps them ahead of files when the page sorts by name or size.
        out.Add(folder ? QByteArrayView("<tr data-rank=\"0\"><td>")
                       : QByteArrayView("<tr data-rank=\"1\"><td>"));
        htmlText(out, QByteArrayView(displayName(store, row)));
        const qint64 mtime = store.MTimeSecs(row);
        out.Add(QByteArrayView("</td><td data-key=\""));
        // The raw seconds sort the date column, while the visible text comes from DateTextCache.
        out.Add(QByteArray::number(mtime));
        out.Add(QByteArrayView("\">"));
        QByteArray date;
        dates.AppendUtf8(date, mtime);
        htmlText(out, QByteArrayView(date));
        out.Add(QByteArrayView("</td><td class=\"size\" data-key=\""));
        if (folder) {
            // A key of -1 sorts a folder's size below any file of zero bytes or more.
            out.Add(QByteArrayView("-1\">Directory</td></tr>\n"));
        } else {
            const qint64 bytes = store.SizeBytes(row);
            out.Add(QByteArray::number(bytes));
            out.Add(QByteArrayView("\">"));
            QByteArray size;
            sizes.Append(size, bytes);
            htmlText(out, QByteArrayView(size));
            out.Add(QByteArrayView("</td></tr>\n"));
        }
        // Checked only after a whole row, so a chunk never ends inside a row.
        if (out.Size() >= kChunkBytes) {
            if (!sink(out.View()))
                return false;
            out.Clear();
        }
        platform::DoEvents();
    }
    // The script closes tbody and table, so it must follow the last row. The final sink call also
    // sends the rows still under the chunk size.
    out.Add(kHtmlScript, qsizetype(sizeof kHtmlScript - 1));
    return sink(out.View());
}

// A header line, then one CRLF-ended record per row. A folder's type reads Directory and its size
// field stays empty.
bool writeCsv(const FileRowStore &store, const ExportSink &sink)
{
    QByteArray buffer;
    buffer.reserve(kChunkBytes + 4096);
    ByteSink out(buffer);
    out.Add(QByteArrayView("Name,Type,Last modified,Size (bytes)\r\n"));
    const qint64 last = store.UpperBound(1);
    for (qint64 row = 1; row <= last; ++row) {
        if (row > store.UpperBound(1))
            return false;
        const bool folder = store.IsFolderRow(row);
        csvField(out, QByteArrayView(displayName(store, row)));
        out.Add(folder ? QByteArrayView(",Directory,") : QByteArrayView(",File,"));
        // The offset makes the time readable without knowing the zone it was written in.
        isoLocalTime(out, store.MTimeSecs(row));
        out.Add(',');
        if (!folder)
            out.Add(QByteArray::number(store.SizeBytes(row)));
        out.Add("\r\n", 2);
        if (out.Size() >= kChunkBytes) {
            if (!sink(out.View()))
                return false;
            out.Clear();
        }
        platform::DoEvents();
    }
    return sink(out.View());
}

} // namespace

// Matches the name against ExportFormatName for each format in kExportFormats. An unknown name
// gives nullopt.
std::optional<ExportFormat> ExportFormatByName(const QString &name)
{
    for (const ExportFormat f : kExportFormats)
        if (name == ExportFormatName(f))
            return f;
    return std::nullopt;
}

QString ExportFormatName(ExportFormat format)
{
    // Pdf drops out of the switch to the return below, which also covers any value outside the
    // enum.
    switch (format) {
    case ExportFormat::List:
        return QStringLiteral("list");
    case ExportFormat::Tsv:
        return QStringLiteral("tsv");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Pdf:
        break;
    }
    return QStringLiteral("pdf");
}

QString ExportSuffix(ExportFormat format)
{
    // Only the list format's suffix differs from its name: a "list" export ends in .txt.
    return format == ExportFormat::List ? QStringLiteral("txt") : ExportFormatName(format);
}

// Names {Name, Date, Size} with sortCol 2 and sortOrder 1 give {Name, "> Date", Size}. A sortCol
// outside 1 to 3 marks no column.
QStringList SortedCaptions(const QStringList &names, int sortCol, int sortOrder)
{
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        const QString name = names.value(i);
        if (i == sortCol - 1)
            captions << (sortOrder == 0 ? QStringLiteral("< ") : QStringLiteral("> ")) + name;
        else
            captions << name;
    }
    return captions;
}

bool WriteListText(const FileRowStore &store, ExportFormat format, const ExportInfo &info,
                   const ExportSink &sink)
{
    switch (format) {
    case ExportFormat::List:
    case ExportFormat::Tsv: {
        // The list file's own bytes, exactly as the Save command writes them;
        // or the clipboard's text, whose UTF-8 is the shown names' bytes as
        // they are built (valid UTF-8 throughout, a leading byte order mark
        // kept), so it streams the same way.
        const bool list = format == ExportFormat::List;
        QByteArray text;
        // List passes ';' with the exact name bytes, and TSV passes a tab with the shown names.
        // Both hand their chunks to the same sink.
        if (!BuildListText(store, list ? ';' : '\t', text, kChunkBytes, sink,
                           list ? ListNames::Exact : ListNames::Shown))
            return false;
        // The rest left in `text` after the last chunk goes out here; nothing is written when it
        // is empty.
        return text.isEmpty() || sink(text);
    }
    case ExportFormat::Csv:
        return writeCsv(store, sink);
    case ExportFormat::Html:
        return writeHtml(store, info, sink);
    // Pdf has no text form; only ExportListToFile makes it, through the print code.
    case ExportFormat::Pdf:
        break;
    }
    return false;
}

bool ExportListToFile(const FileRowStore &store, ExportFormat format, const ExportInfo &info,
                      const PrintSource &pages, const QString &path, QString *errorOut)
{
    // errorOut may be null, and failures then go into a local string.
    QString ignored;
    QString *error = errorOut ? errorOut : &ignored;
    // The target is opened before any work, so an unwritable path fails before the PDF or the text
    // is built.
    platform::WholeFile file(path);
    if (!file.Open()) {
        *error = file.ErrorString();
        return false;
    }
    if (format == ExportFormat::Pdf) {
        // The printer writes by a path of its own; the pages go through a
        // temporary file into the target.
        QTemporaryFile pdf;
        if (!pdf.open()) {
            *error = pdf.errorString();
            return false;
        }
        // Closed so the printer can write the file by its name; the second open reads back what it
        // wrote.
        pdf.close();
        // Selection 0 gives the all-rows page header, with the summary in brackets.
        if (!GridPrintToPdf(pages, info.summary, 0, pdf.fileName())) {
            *error = QStringLiteral("The PDF could not be made");
            return false;
        }
        if (!pdf.open()) {
            *error = pdf.errorString();
            return false;
        }
        // Copied in 1 MiB pieces; an empty read before the end counts as a read error.
        while (!pdf.atEnd()) {
            const QByteArray chunk = pdf.read(kChunkBytes);
            if (chunk.isEmpty()) {
                *error = pdf.errorString();
                return false;
            }
            if (!file.Write(chunk)) {
                *error = file.ErrorString();
                return false;
            }
        }
    } else if (!WriteListText(store, format, info,
                              [&file](QByteArrayView chunk) { return file.Write(chunk); })) {
        *error = file.Failed() ? file.ErrorString()
                               : QStringLiteral("The list changed while it was being saved");
        return false;
    }
    // Up to here the target keeps its old contents, whichever step failed.
    if (!file.Commit()) {
        *error = file.ErrorString();
        return false;
    }
    return true;
}
