/*
 * Puts the row store's list text on the clipboard and writes or deletes the list file. Both
 * outputs build their text through BuildListText inside a HoldRefresh, so the busy flag keeps a
 * refresh from emptying the store while the build yields. A build that returns false counts as a
 * changed list. Saving tries the listed folder and then each fallback once, and records each path
 * it tries in strListFile. It stops at the first write that commits, and deleting later removes
 * whichever path was recorded last.
 */
#include "output/ClipboardAndFile.h"

#include "app/ProgramState.h"
#include "output/HoldRefresh.h"
#include "output/ListText.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// 1 MiB, the chunk size passed to BuildListText together with `flush`.
constexpr qsizetype kWriteChunkBytes = 1 << 20;

// Writes the whole list to `path`; the old file stays until the new one is complete.
bool writeListFile(ProgramState &st, const QString &path, QString *error)
{
    platform::WholeFile file(path);
    if (!file.Open()) {
        *error = file.ErrorString();
        return false;
    }
    // The same writer serves the chunks handed over during the build and the rest written after
    // it.
    const auto flush = [&file](QByteArrayView chunk) { return file.Write(chunk); };
    QByteArray text;
    bool complete;
    {
        HoldRefresh hold(st);
        // The names' own bytes: a script reading the file finds the real files.
        complete = BuildListText(st.DBArr, ';', text, kWriteChunkBytes, flush, ListNames::Exact);
    }
    // A false result means either a failed write (file.Failed) or a list that changed during the
    // build, and the two are reported apart.
    if (!complete) {
        *error = file.Failed() ? file.ErrorString()
                               : QStringLiteral("The list changed while it was being saved");
        return false;
    }
    // Whatever BuildListText still holds after its last chunk is written here; an empty rest needs
    // no write.
    if (!text.isEmpty() && !flush(text)) {
        *error = file.ErrorString();
        return false;
    }
    // Every return before this one leaves the old list file untouched.
    if (!file.Commit()) {
        *error = file.ErrorString();
        return false;
    }
    return true;
}
} // namespace

QString ListFilePath(const QString &folder)
{
    if (folder.endsWith(u'/'))
        return folder + ListFileName();
    return folder + u'/' + ListFileName();
}

void CopyToClipboard(ProgramState &st)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QByteArray text;
    bool complete;
    {
        HoldRefresh hold(st);
        complete = BuildListText(st.DBArr, '\t', text);
    }
    // A list that changed under the copy gives no half a list on the clipboard.
    if (!complete)
        text.clear();
    clipboard->setText(DecodeListText(text));
}

QStringList ListFileFallbackFolders()
{
    return {QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            QStandardPaths::writableLocation(QStandardPaths::HomeLocation)};
}

void SaveListFile(ProgramState &st, const QString &folder, const RefreshList &refresh,
                  const QStringList &fallbacks)
{
    QStringList tried;
    QString error;
    // The chosen folder comes first. An empty target, or one whose path was already tried (the
    // program folder being the listed folder, say), is skipped, so no path is written twice.
    for (const QString &target : QStringList{folder} + fallbacks) {
        const QString path = ListFilePath(target);
        if (target.isEmpty() || tried.contains(path))
            continue;
        tried << path;
        // Set before writing, so DeleteListFile removes the last path tried even when every write
        // failed.
        st.strListFile = path;
        // Only the last failure's text is kept for the message after the loop.
        error.clear();
        if (writeListFile(st, path, &error)) {
            // Said only when the file is not where the user looks for it.
            if (tried.size() > 1)
                platform::MsgBox(QStringLiteral("File list saved in: ") + path);
            if (refresh)
                refresh();
            return;
        }
    }
    platform::MsgBox(error);
}

void DeleteListFile(ProgramState &st, const QString &folder, const RefreshList &refresh)
{
    if (st.strListFile.isEmpty())
        st.strListFile = ListFilePath(folder);
    ::unlink(platform::EncodeFileName(st.strListFile).constData());
    if (refresh)
        refresh();
}
