#include "output/ToolbarCommands.h"

#include "app/ProgramState.h"
#include "filelist/FileGrid.h"
#include "filelist/FileGridModel.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "output/ClipboardAndFile.h"
#include "output/GridPrint.h"
#include "output/MailSession.h"
#include "output/SaveAs.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QAction>
#include <QPointer>

#include <exception>

namespace {

// The mail link lives for the run, as the mail session of the window does.
MailSession &runMailSession()
{
    static MailSession session;
    return session;
}

PrintSource printSource(const ProgramState &st, const FileGrid &grid, int selection)
{
    PrintSource src;
    src.store = &st.DBArr;
    if (selection == 0) {
        const qint64 n = st.DBArr.UpperBound(1);
        src.rows.reserve(std::size_t(std::max<qint64>(n, 0)));
        for (qint64 r = 1; r <= n; ++r)
            src.rows.push_back(r);
    } else {
        const QList<qint64> selected = grid.SelectedRows();
        src.rows.assign(selected.cbegin(), selected.cend());
    }
    for (int c = 0; c < 3; ++c)
        src.captions << grid.GridModel()->HeaderCaption(c);
    src.alternating = grid.AlternatingRowStyle();
    src.dividers = grid.RowDividerStyle() != 0;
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
    explicit OutputLock(ToolbarContext &c)
        : c_(c), focus_(c.window.focusWidget()), held_(!c.list.st.bBusy)
    {
        if (held_)
            SetBusy(c_.list, true);
    }
    ~OutputLock() { Release(); }
    OutputLock(const OutputLock &) = delete;
    OutputLock &operator=(const OutputLock &) = delete;

    void Release()
    {
        if (!held_)
            return;
        held_ = false;
        if (c_.list.closed())
            return; // the window is going away: leave it as it is
        SetBusy(c_.list, false);
        if (focus_ && focus_->isEnabled() && c_.window.focusWidget() != focus_)
            focus_->setFocus(Qt::OtherFocusReason);
    }

private:
    ToolbarContext &c_;
    QPointer<QWidget> focus_;
    bool held_;
};

void print(ToolbarContext &c, bool direct, int selection)
{
    GridPrint(&c.list.grid, printSource(c.list.st, c.list.grid, selection), c.statusBarText(),
              direct, selection);
}

void runCommand(ToolbarContext &c, const QString &key)
{
    ProgramState &st = c.list.st;
    const auto refresh = [&c] { FillFileGrid(c.list, c.list.st.strCurDir); };
    if (key == u"Print") {
        if (DBArrHasRows(st.DBArr))
            print(c, false, 0);
    } else if (key == u"PrintD") {
        if (DBArrHasRows(st.DBArr))
            print(c, true, 0);
    } else if (key == u"PageS") {
        PageSetup(&c.window);
    } else if (key == u"PrintS") {
        if (DBArrHasRows(st.DBArr))
            print(c, false, 1);
    } else if (key == u"PrintDS") {
        if (DBArrHasRows(st.DBArr))
            print(c, true, 1);
    } else if (key == u"File") {
        if (DBArrHasRows(st.DBArr)) {
            // The folder listed now gets the list file and is listed again.
            const QString folder = st.strCurDir;
            OutputLock lock(c);
            SaveListFile(st, folder, [&] {
                lock.Release();
                FillFileGrid(c.list, folder);
            });
        }
    } else if (key == u"SaveAs") {
        if (DBArrHasRows(st.DBArr)) {
            OutputLock lock(c);
            SaveListAs(&c.window, st, printSource(st, c.list.grid, 0), c.statusBarText());
        }
    } else if (key == u"DFile") {
        DeleteListFile(st, st.strCurDir, refresh);
    } else if (key == u"Copy") {
        if (DBArrHasRows(st.DBArr)) {
            OutputLock lock(c);
            CopyToClipboard(st);
        }
    } else if (key == u"Email") {
        if (DBArrHasRows(st.DBArr)) {
            OutputLock lock(c);
            SendDBArr(st.DBArr, c.statusBarText(), runMailSession());
        }
    } else if (key == u"Options" || key == u"Help") {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("Will follow soon :-)"), platform::MsgIcon::Information,
                         key);
    } else if (key == u"Info") {
        platform::SetPointer(platform::Pointer::Default);
        c.showInfo();
    }
}

void dispatch(ToolbarContext &c, QAction *action, const char *handler)
{
    try {
        platform::SetPointer(platform::Pointer::Busy);
        if (action)
            runCommand(c, action->data().toString());
        platform::SetPointer(platform::Pointer::Default);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("frmLystrand.") + QString::fromLatin1(handler) +
                         QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void Toolbar1_ButtonClick(ToolbarContext &c, QAction *button)
{
    dispatch(c, button, "Toolbar1_ButtonClick");
}

void Toolbar1_ButtonMenuClick(ToolbarContext &c, QAction *entry)
{
    dispatch(c, entry, "Toolbar1_ButtonMenuClick");
}
