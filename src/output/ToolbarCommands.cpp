#include "output/ToolbarCommands.h"

#include "app/ProgramState.h"
#include "app/frmInfo.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/ListRefresh.h"
#include "output/ClipboardAndFile.h"
#include "output/GridPrint.h"
#include "output/MailSession.h"
#include "output/SaveAs.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>

#include <exception>

namespace {

// The mail link lives for the run, as the mail session of the window does.
MailSession &runMailSession()
{
    static MailSession session;
    return session;
}

PrintSource printSource(frmLystrand &f, int selection)
{
    PrintSource src;
    src.store = &f.st.DBArr;
    if (selection == 0) {
        const qint64 n = f.st.DBArr.UpperBound(1);
        src.rows.reserve(std::size_t(std::max<qint64>(n, 0)));
        for (qint64 r = 1; r <= n; ++r)
            src.rows.push_back(r);
    } else {
        const QList<qint64> selected = f.FileGrid->SelectedRows();
        src.rows.assign(selected.cbegin(), selected.cend());
    }
    for (int c = 0; c < 3; ++c)
        src.captions << f.FileGrid->GridModel()->HeaderCaption(c);
    src.alternating = f.FileGrid->AlternatingRowStyle();
    src.dividers = f.FileGrid->RowDividerStyle() != 0;
    return src;
}

// Copy, save and mail yield to the window while they build their text. For
// that long the controls that a list refresh locks stay locked, so that no
// click re-sorts the list, lists another folder or changes an option under
// them; the focus then goes back where it was. (The style bar stays usable:
// these outputs do not read the style.)
class OutputLock
{
public:
    explicit OutputLock(frmLystrand &f) : f_(f), focus_(f.focusWidget()), held_(!f.st.bBusy)
    {
        if (held_)
            SetBusy(f_, true);
    }
    ~OutputLock() { Release(); }
    OutputLock(const OutputLock &) = delete;
    OutputLock &operator=(const OutputLock &) = delete;

    void Release()
    {
        if (!held_)
            return;
        held_ = false;
        if (f_.Closed())
            return; // the window is going away: leave it as it is
        SetBusy(f_, false);
        if (focus_ && focus_->isEnabled() && f_.focusWidget() != focus_)
            focus_->setFocus(Qt::OtherFocusReason);
    }

private:
    frmLystrand &f_;
    QPointer<QWidget> focus_;
    bool held_;
};

void print(frmLystrand &f, bool direct, int selection)
{
    GridPrint(f.FileGrid, printSource(f, selection), f.StatusBarText(), direct, selection);
}

void runCommand(frmLystrand &f, const QString &key)
{
    ProgramState &st = f.st;
    const auto refresh = [&f] { FillFileGrid(f, f.st.strCurDir); };
    if (key == u"Print") {
        if (DBArrHasRows(st.DBArr))
            print(f, false, 0);
    } else if (key == u"PrintD") {
        if (DBArrHasRows(st.DBArr))
            print(f, true, 0);
    } else if (key == u"PageS") {
        PageSetup(&f);
    } else if (key == u"PrintS") {
        if (DBArrHasRows(st.DBArr))
            print(f, false, 1);
    } else if (key == u"PrintDS") {
        if (DBArrHasRows(st.DBArr))
            print(f, true, 1);
    } else if (key == u"File") {
        if (DBArrHasRows(st.DBArr)) {
            // The folder listed now gets the list file and is listed again.
            const QString folder = st.strCurDir;
            OutputLock lock(f);
            SaveListFile(st, folder, [&] {
                lock.Release();
                FillFileGrid(f, folder);
            });
        }
    } else if (key == u"SaveAs") {
        if (DBArrHasRows(st.DBArr)) {
            OutputLock lock(f);
            SaveListAs(&f, st, printSource(f, 0), f.StatusBarText());
        }
    } else if (key == u"DFile") {
        DeleteListFile(st, st.strCurDir, refresh);
    } else if (key == u"Copy") {
        if (DBArrHasRows(st.DBArr)) {
            OutputLock lock(f);
            CopyToClipboard(st);
        }
    } else if (key == u"Email") {
        if (DBArrHasRows(st.DBArr)) {
            OutputLock lock(f);
            SendDBArr(st.DBArr, f.StatusBarText(), runMailSession());
        }
    } else if (key == u"Options" || key == u"Help") {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("Will follow soon :-)"), platform::MsgIcon::Information,
                         key);
    } else if (key == u"Info") {
        platform::SetPointer(platform::Pointer::Default);
        frmInfo info(&f, f.chkAllwOT->isChecked());
        info.exec();
    }
}

void dispatch(frmLystrand &f, QAction *action, const char *handler)
{
    try {
        platform::SetPointer(platform::Pointer::Busy);
        if (action)
            runCommand(f, action->data().toString());
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("frmLystrand.") + QString::fromLatin1(handler) +
                         QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void Toolbar1_ButtonClick(frmLystrand &f, QAction *button)
{
    dispatch(f, button, "Toolbar1_ButtonClick");
}

void Toolbar1_ButtonMenuClick(frmLystrand &f, QAction *entry)
{
    dispatch(f, entry, "Toolbar1_ButtonMenuClick");
}
