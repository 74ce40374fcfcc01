#include "output/ClipboardAndFile.h"

#include "app/ProgramState.h"
#include "output/ListText.h"
#include "platform/MessageBox.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

namespace {
// While a copy or save yields, a refresh would empty the list under it: the
// busy flag holds refreshes off, as during a scan.
class HoldRefresh
{
public:
    explicit HoldRefresh(ProgramState &st) : st_(st), was_(st.bBusy) { st_.bBusy = true; }
    ~HoldRefresh() { st_.bBusy = was_; }
    HoldRefresh(const HoldRefresh &) = delete;
    HoldRefresh &operator=(const HoldRefresh &) = delete;

private:
    ProgramState &st_;
    bool was_;
};

constexpr qsizetype kWriteChunkBytes = 1 << 20;

// Writes the whole list to `path`; the old file stays until the new one is complete.
bool writeListFile(ProgramState &st, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const auto flush = [&file](QByteArrayView chunk) {
        return file.write(chunk.data(), chunk.size()) == chunk.size();
    };
    QByteArray text;
    bool complete;
    {
        HoldRefresh hold(st);
        complete = BuildListText(st.DBArr, ';', text, kWriteChunkBytes, flush);
    }
    if (!complete) {
        *error = file.error() != QFileDevice::NoError
                     ? file.errorString()
                     : QStringLiteral("The list changed while it was being saved");
        file.cancelWriting();
        return false;
    }
    if (!text.isEmpty() && !flush(text)) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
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

void SaveListFile(ProgramState &st, const QString &folder, const RefreshList &refresh,
                  const QString &programDir)
{
    QString target = folder;
    for (int attempt = 0; attempt < 2; ++attempt) {
        st.strListFile = ListFilePath(target);
        QString error;
        if (writeListFile(st, st.strListFile, &error)) {
            if (target == programDir)
                platform::MsgBox(QStringLiteral("File list saved in: ") + st.strListFile);
            if (refresh)
                refresh();
            return;
        }
        if (attempt == 1) {
            platform::MsgBox(error);
            return;
        }
        target = programDir;
    }
}

void DeleteListFile(ProgramState &st, const QString &folder, const RefreshList &refresh)
{
    if (st.strListFile.isEmpty())
        st.strListFile = ListFilePath(folder);
    QFile::remove(st.strListFile);
    if (refresh)
        refresh();
}
