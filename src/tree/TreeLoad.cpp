#include "tree/TreeLoad.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ListControls.h"
#include "platform/EventYield.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Regional.h"
#include "tree/DirTree.h"
#include "tree/TreeMark.h"

#include <QCollator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

namespace {

struct DirCloser
{
    DIR *d;
    ~DirCloser()
    {
        if (d)
            closedir(d);
    }
};

// Lists subfolders; with `firstOnly` it stops at the first one.
QStringList listSubFolders(const QString &folder, bool firstOnly)
{
    QStringList names;
    const QByteArray path = platform::EncodeFileName(folder);
    DirCloser dir{opendir(path.constData())};
    if (!dir.d)
        return names;
    const int fd = dirfd(dir.d);
    // A folder of 100,000 entries takes tens of milliseconds to list: yield
    // now and then, not per entry, so a small folder lists in one go.
    unsigned seen = 0;
    while (dirent *e = readdir(dir.d)) {
        if ((++seen & 1023) == 0)
            platform::DoEvents();
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Links to folders show as folders; nothing loops, since the tree
            // is loaded one level ahead only.
            struct stat sb;
            isDir = fstatat(fd, n, &sb, 0) == 0 && S_ISDIR(sb.st_mode);
        }
        if (!isDir)
            continue;
        names.append(platform::DecodeFileName(n));
        if (firstOnly)
            break;
    }
    return names;
}

// The tree keeps the children of every folder in alphabetical order of their
// shown texts; adding them in that order lets every insertion go to the end.
// Names that show alike keep the order of their exact forms.
void sortForTree(QStringList &names)
{
    const QCollator collator = platform::NameCollator();
    if (names.size() < 64) {
        std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
            const int c =
                collator.compare(platform::DisplayFileName(a), platform::DisplayFileName(b));
            return c != 0 ? c < 0 : a < b;
        });
        return;
    }
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        keys.emplace_back(collator.sortKey(platform::DisplayFileName(names[i])), i);
        if ((i & 1023) == 1023)
            platform::DoEvents();
    }
    // Sorting 100,000 keys takes longer than one time slice: yield from
    // within the sort too (the keys are ours alone, nothing else touches them).
    unsigned compared = 0;
    std::sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
        if ((++compared & 4095) == 0)
            platform::DoEvents();
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : names[a.second] < names[b.second];
    });
    // Putting 100,000 names in order and freeing their keys take a time
    // slice each: both yield too.
    QStringList sorted;
    sorted.reserve(names.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sorted.append(names[keys[i].second]);
        if ((i & 1023) == 1023)
            platform::DoEvents();
    }
    names = std::move(sorted);
    while (!keys.empty()) {
        keys.pop_back();
        if ((keys.size() & 1023) == 0)
            platform::DoEvents();
    }
}

} // namespace

QStringList SubFolderNames(const QString &folder)
{
    return listSubFolders(folder, false);
}

bool HasSubFolders(const QString &folder)
{
    try {
        return !listSubFolders(folder, true).isEmpty();
    } catch (...) {
        return false;
    }
}

QString TreeLoadStatus(bool goOn, const QString &curDir, const QString &remembered)
{
    // Status texts hold the shown form of a folder.
    const bool mentions =
        !curDir.isEmpty() && remembered.contains(platform::DisplayFileName(curDir));
    if (goOn) {
        if (curDir.isEmpty() || !mentions)
            return QStringLiteral("Click on folder to show content");
        return remembered;
    }
    if (curDir.isEmpty())
        return QStringLiteral("Directory search aborted!");
    return mentions ? remembered : QString();
}

void GetChildren(ListControls &list, const QString &pathIn, int depth, bool reload)
{
    ProgramState &st = list.st;
    DirTree &tree = list.tree;
    QString path = pathIn;
    // After a close request nothing is loaded and the window is not touched;
    // setting bGoOn again would let the stopped work go on.
    if (st.bQuit)
        return;
    try {
        st.bGoOn = true;
        const QString remembered = st.strStatus;
        platform::SetPointer(platform::Pointer::Busy);
        st.strStatus = QStringLiteral("Preparing directory tree. Press [Esc] to abort: ") +
                       platform::DisplayFileName(path);
        list.status.SetStatusBarText(st.strStatus);
        if (!path.endsWith(u'/'))
            path += u'/';

        if (platform::IsFolderPath(path)) {
            if (reload)
                LooseChildren(st, tree, path);
            QStringList names;
            if (st.bGoOn)
                names = SubFolderNames(path);
            if (st.bGoOn && !names.isEmpty()) {
                // Growing the key table while it is small is cheap; growing it
                // later, in the middle of a huge folder, is one long stretch
                // without a yield.
                tree.Reserve(tree.NodeCount() + names.size() * (depth > 1 ? 2 : 1));
                sortForTree(names);
                for (const QString &name : std::as_const(names)) {
                    if (st.bQuit)
                        return;
                    const QString key = path + name + u'/';
                    // A folder that is another drive's root shows only as
                    // that drive's own node.
                    if (const QTreeWidgetItem *other = tree.Node(key); other && !other->parent())
                        continue;
                    // The key keeps the exact name, so folders whose names show
                    // alike (bytes that are not UTF-8) are still two nodes.
                    tree.SetSorted(tree.Add(path, DirTree::tvwChild, key,
                                            platform::DisplayFileName(name), QStringLiteral("CF")),
                                   true);
                    if (!st.bGoOn)
                        break;
                    if (depth > 1)
                        GetChildren(list, path + name, depth - 1, false);
                    platform::DoEvents();
                }
            }
        }

        platform::SetPointer(platform::Pointer::Default);
        if (st.bQuit)
            return;
        st.strStatus = TreeLoadStatus(st.bGoOn, st.strCurDir, remembered);
        ShowStatus(st, list.status);
        SelectTreeNode(list, st.strCurDir);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        if (st.bQuit)
            return;
        platform::MsgBox(QStringLiteral("modStd.GetChildren : ") + QString::fromUtf8(e.what()) +
                         QStringLiteral(" : ") + platform::DisplayFileName(path));
    }
}

void LooseChildren(const ProgramState &st, DirTree &tree, QString &path)
{
    try {
        platform::SetPointer(platform::Pointer::Busy);
        if (!path.endsWith(u'/'))
            path += u'/';
        QTreeWidgetItem *node = tree.Node(path);
        if (!node || node->childCount() == 0)
            return;
        // Children go from the last one (taking the first of many would move
        // all the others each time); a stop leaves the rest in place. One
        // child goes before the first yield, then twice as many nodes before
        // each further one, up to a few hundred, so that a big drop spares the
        // view a notice per child.
        int chunk = 1;
        while (node->childCount() > 0) {
            tree.DropLastChildren(node, chunk);
            chunk = std::min(chunk * 2, 256);
            platform::DoEvents();
            if (!st.bGoOn)
                return;
            // The tree may have changed during the yield.
            node = tree.Node(path);
            if (!node)
                return;
        }
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("modStd.LooseChildren : ") + QString::fromUtf8(e.what()));
    }
}

namespace {
void expandOrCollapse(ListControls &list, QTreeWidgetItem *node, int depth, const char *handler)
{
    const ProgramState &st = list.st;
    if (st.bQuit)
        return;
    DirTree *tree = &list.tree;
    QWidget *window = tree->window();
    const bool hadFocus = window->focusWidget() == tree;
    QWidget *movedTo = nullptr;
    // Disabling the tree moves the keyboard focus on (to the grid); the focus
    // comes back when the load ends, unless something else took it meanwhile
    // (the pattern box, when the listed folder's node went).
    const auto enable = [&] {
        if (st.bQuit)
            return;
        tree->setEnabled(true);
        if (hadFocus && window->focusWidget() == movedTo)
            tree->setFocus(Qt::OtherFocusReason);
    };
    try {
        list.st.bNoTreeSave = false;
        tree->setEnabled(false);
        movedTo = window->focusWidget();
        GetChildren(list, DirTree::FullPath(node), depth, true);
        enable();
    } catch (const std::exception &e) {
        if (st.bQuit)
            return;
        platform::MsgBox(QStringLiteral("frmLystrand.") + QString::fromLatin1(handler) +
                         QStringLiteral(" : ") + QString::fromUtf8(e.what()));
        enable();
    }
}
} // namespace

void TreeViewDirs_Expand(ListControls &list, QTreeWidgetItem *node)
{
    expandOrCollapse(list, node, 2, "TreeViewDirs_Expand");
}

void TreeViewDirs_Collapse(ListControls &list, QTreeWidgetItem *node)
{
    expandOrCollapse(list, node, 0, "TreeViewDirs_Collapse");
}
