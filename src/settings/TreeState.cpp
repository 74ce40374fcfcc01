#include "settings/TreeState.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "platform/EventYield.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "settings/RegistryApi.h"
#include "settings/SettingsLoad.h"
#include "settings/TreeRecord.h"
#include "settings/modRegistry.h"
#include "tree/DirTree.h"
#include "tree/TreeMark.h"

#include <exception>

namespace {

QString recordPath(qint64 n)
{
    return SettingsKey() + QStringLiteral("\\LastDir\\") + QString::number(n);
}

QString lastDirValue()
{
    return SettingsKey() + QStringLiteral("\\LastDir");
}

// While the save waits for a lock that another program holds on the store,
// the status bar says so (and the window keeps painting).
class BusyNoticeScope
{
public:
    BusyNoticeScope(ProgramState &st, StatusOutput &out) : st_(st), out_(out), saved_(st.strStatus)
    {
        reg::SetBusyNotice([this](bool waiting) {
            st_.strStatus = waiting ? QStringLiteral("Waiting for the settings store: another "
                                                     "program is using it...")
                                    : saved_;
            ShowStatus(st_, out_);
            if (waiting)
                platform::DoEvents(true);
        });
    }
    ~BusyNoticeScope() { reg::SetBusyNotice({}); }
    BusyNoticeScope(const BusyNoticeScope &) = delete;
    BusyNoticeScope &operator=(const BusyNoticeScope &) = delete;

private:
    ProgramState &st_;
    StatusOutput &out_;
    QString saved_;
};

// Runs one step of the save; its failure skips that step only.
template <typename Fn> void step(Fn &&fn)
{
    try {
        fn();
    } catch (...) {
    }
}

int wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error("Type mismatch");
    return v;
}

// The record's relationship: 4 adds the node below its parent, 0 at the top.
// Any other number is a record the restore cannot place.
int relationship(const QString &text)
{
    const int v = wholeNumber(text);
    if (v != DirTree::tvwFirst && v != DirTree::tvwChild)
        throw std::runtime_error("Invalid procedure call or argument");
    return v;
}

} // namespace

bool FolderExists(const QString &path)
{
    return platform::IsFolderPath(path);
}

bool NodeExists(const DirTree &tree, const QString &key)
{
    return tree.Contains(key);
}

void StoreTVinReg(ProgramState &st, StatusOutput &out, const DirTree &tree)
{
    const QString base = SettingsKey() + u'\\';
    BusyNoticeScope notice(st, out);
    reg::Transaction batch;
    if (!batch.isActive()) {
        // The save is all or nothing: never one call at a time, which a kill
        // could stop halfway. The store's reason is shown once.
        RegShowSaveRefused();
        return;
    }
    step([&] { RegDelete(lastDirValue()); });
    step([&] {
        for (qint64 n = 1;; ++n) {
            if (!RegExists(recordPath(n)))
                break;
            RegDelete(recordPath(n));
        }
    });
    platform::SetPointer(platform::Pointer::Busy);
    step([&] { RegWrite(base + QStringLiteral("LtRW"), QString::number(st.iSplitPos), 1); });
    step([&] {
        RegWrite(base + QStringLiteral("SDirs"),
                 st.bShowDirs ? QStringLiteral("True") : QStringLiteral("False"), 1);
    });
    step([&] {
        RegWrite(base + QStringLiteral("SFiles"),
                 st.bShowFiles ? QStringLiteral("True") : QStringLiteral("False"), 1);
    });
    if (!st.bNoTreeSave) {
        step([&] {
            // A folder with a byte that is not UTF-8 goes escaped as in the
            // records; any other as it stands, as always.
            if (!st.strCurDir.isEmpty())
                RegWrite(lastDirValue(),
                         platform::HasForeignBytes(st.strCurDir) ? EscapeRecordField(st.strCurDir)
                                                                 : st.strCurDir,
                         1);
        });
        step([&] {
            const QList<QTreeWidgetItem *> nodes = tree.NodesInOrder();
            qint64 i = 0;
            for (QTreeWidgetItem *node : nodes) {
                ++i;
                const QTreeWidgetItem *parent = node->parent();
                const QString record = EncodeTreeRecord(
                    NodeRecord(parent != nullptr, DirTree::Key(parent), DirTree::Key(node),
                               node->text(0), DirTree::ImageKey(node), node->isExpanded()));
                // A store that refuses one record refuses the rest: one
                // message, not one per folder.
                if (!RegWrite(recordPath(i), record, 1))
                    break;
                platform::DoEvents();
            }
        });
    }
    step([&] {
        if (batch.commit() != reg::ERROR_SUCCESS)
            RegShowSaveRefused();
    });
    platform::SetPointer(platform::Pointer::Default);
}

void LoadTVfromReg(ListControls &list)
{
    ProgramState &st = list.st;
    DirTree &tree = list.tree;
    qint64 n = 1;
    try {
        platform::SetPointer(platform::Pointer::Busy);
        for (;;) {
            if (!RegExists(recordPath(n)))
                break;
            const QStringList fields = SplitTreeRecord(RegRead(recordPath(n)).toString());
            auto field = [&fields](int i) -> const QString & {
                if (i >= fields.size())
                    throw std::runtime_error("Subscript out of range");
                return fields[i];
            };
            if (FolderExists(field(2))) {
                if (!NodeExists(tree, field(2))) {
                    QTreeWidgetItem *node =
                        tree.Add(field(0), relationship(field(1)), field(2), field(3), field(4));
                    tree.SetSorted(node, true);
                }
                QTreeWidgetItem *node = tree.Node(field(2));
                if (!node)
                    throw std::runtime_error("Element not found");
                tree.SetExpanded(node, wholeNumber(field(5)) == 1);
            }
            ++n;
            if (!st.bGoOn)
                return;
            platform::SetPointer(platform::Pointer::Busy);
            platform::DoEvents();
            // An Esc or close during this yield ends the restore here: the next
            // record's expansion would set bGoOn again and the stop would be lost.
            if (!st.bGoOn)
                return;
        }
    } catch (const std::exception &e) {
        if (st.bQuit)
            return; // the window is going away: no message
        platform::MsgBox(QStringLiteral("modStd.LoadTVfromReg : ") + QString::fromUtf8(e.what()) +
                         QStringLiteral(" : ") + QString::number(n));
        platform::SetPointer(platform::Pointer::Default);
        return;
    }

    try {
        if (RegExists(lastDirValue()) && st.bGoOn) {
            // As written: the folder itself, or (when that is no node) escaped.
            QString last = RegRead(lastDirValue()).toString();
            if (!tree.Contains(last))
                last = UnescapeRecordField(last);
            // Opening the ancestors yields: a close meanwhile ends the restore there.
            if (!tree.EnsureVisible(last, [&st] { return !st.bQuit; }))
                return;
            st.strCurDir = last;
            FillFileGrid(list, st.strCurDir);
        }
    } catch (...) {
        platform::SetPointer(platform::Pointer::Default);
        return;
    }
    if (list.closed())
        return;
    SelectTreeNode(list, st.strCurDir);
    platform::SetPointer(platform::Pointer::Default);
}
