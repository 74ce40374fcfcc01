/*
 * Runs the "Save as" command: a save dialog picks a path and a filter, and the list is written in
 * the format these ask for. The suffix of the chosen name decides the format; the filter decides
 * only when the suffix names none. Both this lookup and the dialog's default suffix find a format
 * by the filter's position in SaveAsFilters(), so that list must stay in the order of
 * kExportFormats. The busy pointer and the refresh hold last only for the write, so they are gone
 * before an error box opens.
 */
#include "output/SaveAs.h"

#include "app/ProgramState.h"
#include "output/HoldRefresh.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A folder the dialog can be given: its text form holds no foreign bytes,
// which the dialog would not keep.
bool isFolder(const QString &path)
{
    return !platform::HasForeignBytes(path) && platform::IsFolderPath(path);
}

QString startFolder(const QString &listed)
{
    if (isFolder(listed))
        return listed;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used only when it passes the same test as the listed folder; the
    // home folder is the last choice and is not tested.
    return isFolder(docs) ? docs : QDir::homePath();
}

// The format the name's suffix asks for, else the one of the chosen filter.
ExportFormat formatFor(const QString &path, const QString &filter)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case, and "htm" also means HTML: "List.CSV" saved under the
    // TSV filter becomes CSV.
    for (const ExportFormat f : kExportFormats)
        if (suffix == ExportSuffix(f) || (f == ExportFormat::Html && suffix == u"htm"))
            return f;
    const qsizetype i = SaveAsFilters().indexOf(filter);
    // A suffix of no known format, such as "notes.dat", takes the filter's format; a filter not
    // found in the list falls back to the list file format.
    return i >= 0 ? kExportFormats[i] : ExportFormat::List;
}
} // namespace

QStringList SaveAsFilters()
{
    return {QStringLiteral("List file (*.txt)"), QStringLiteral("TSV, as on the clipboard (*.tsv)"),
            QStringLiteral("CSV (*.csv)"), QStringLiteral("HTML page (*.html *.htm)"),
            QStringLiteral("PDF, the printed pages (*.pdf)")};
}

void SaveListAs(QWidget *parent, ProgramState &st, const PrintSource &pages,
                const QString &statusText)
{
    platform::PointerOverride arrow(platform::Pointer::Default);
    QFileDialog dialog(parent, QStringLiteral("Save as"), startFolder(st.strCurDir));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(SaveAsFilters());
    dialog.setDefaultSuffix(ExportSuffix(ExportFormat::List));
    dialog.selectFile(QStringLiteral("Lystrand list.txt"));
    // Keeps the default suffix in step with the filter, so a name typed without a suffix gets the
    // suffix of the format chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) {
                         const qsizetype i = SaveAsFilters().indexOf(filter);
                         if (i >= 0)
                             dialog.setDefaultSuffix(ExportSuffix(kExportFormats[i]));
                     });
    // A cancelled dialog, or one that returns no file, writes nothing and shows nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    const ExportFormat format = formatFor(path, dialog.selectedNameFilter());

    ExportInfo info;
    info.summary = statusText;
    info.captions = pages.captions;
    info.sortCol = st.iSortCol;
    info.sortOrder = st.iSortOrder;
    QString error;
    bool written;
    {
        platform::PointerOverride busy(platform::Pointer::Busy);
        HoldRefresh hold(st);
        written = ExportListToFile(st.DBArr, format, info, pages, path, &error);
    }
    // The message shows the name as DisplayFileName gives it, together with the error text of the
    // export.
    if (!written)
        platform::MsgBox(QStringLiteral("The file could not be written: ") +
                             platform::DisplayFileName(path) + QStringLiteral(" : ") + error,
                         platform::MsgIcon::Critical);
}
