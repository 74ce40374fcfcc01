#include "tree/DirTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int SeqRole = Qt::UserRole + 2;
constexpr int SortedRole = Qt::UserRole + 3;
} // namespace

DirTree::DirTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, [this] { ++notices_; });
    connect(this, &QTreeWidget::itemCollapsed, this, [this] { ++notices_; });
    keyRest_.setSingleShot(true);
    keyRest_.setInterval(kKeyRestMs);
    connect(&keyRest_, &QTimer::timeout, this, [this] {
        if (QTreeWidgetItem *node = currentItem(); node && isEnabled())
            Q_EMIT KeyboardChoice(Key(node));
    });
}

bool DirTree::lessThan(const QString &a, const QString &b) const
{
    const int c = collator_.compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

QTreeWidgetItem *DirTree::Add(const QString &relative, int relationship, const QString &key,
                              const QString &text, const QString &imageKey)
{
    if (key.isEmpty())
        throw std::runtime_error("Invalid key");
    if (nodes_.contains(key))
        throw std::runtime_error("Key is not unique in collection");
    QTreeWidgetItem *parentNode = nullptr;
    if (!relative.isEmpty() || relationship == tvwChild) {
        parentNode = nodes_.value(relative);
        if (!parentNode)
            throw std::runtime_error("Element not found");
    }
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, ImageRole, imageKey);
    item->setData(0, SeqRole, nextSeq_++);
    item->setIcon(0, ImageFor(imageKey));
    if (!parentNode) {
        addTopLevelItem(item);
    } else if (!IsSorted(parentNode)) {
        parentNode->addChild(item);
    } else {
        // Binary search; appending (children added in order) is the cheap case.
        int lo = 0;
        int hi = parentNode->childCount();
        if (hi > 0 && !lessThan(text, parentNode->child(hi - 1)->text(0))) {
            lo = hi;
        } else {
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (lessThan(text, parentNode->child(mid)->text(0)))
                    hi = mid;
                else
                    lo = mid + 1;
            }
        }
        parentNode->insertChild(lo, item);
    }
    nodes_.insert(key, item);
    return item;
}

int DirTree::unregister(QTreeWidgetItem *node)
{
    // Iterative, so that deep trees cannot exhaust the stack.
    int count = 0;
    walk_.clear();
    walk_.push_back(node);
    while (!walk_.empty()) {
        QTreeWidgetItem *n = walk_.back();
        walk_.pop_back();
        nodes_.remove(Key(n));
        ++count;
        for (int i = 0; i < n->childCount(); ++i)
            walk_.push_back(n->child(i));
    }
    return count;
}

int DirTree::DropLastChildren(QTreeWidgetItem *node, int maxNodes)
{
    if (!node || node->childCount() == 0)
        return 0;
    const int last = node->childCount() - 1;
    int first = last;
    int nodes = unregister(node->child(first));
    while (first > 0 && nodes < maxNodes)
        nodes += unregister(node->child(--first));
    model()->removeRows(first, last - first + 1, indexFromItem(node));
    return last - first + 1;
}

void DirTree::Remove(const QString &key)
{
    QTreeWidgetItem *node = nodes_.value(key);
    if (!node)
        throw std::runtime_error("Element not found");
    unregister(node);
    if (QTreeWidgetItem *p = node->parent())
        p->removeChild(node);
    else
        takeTopLevelItem(indexOfTopLevelItem(node));
    delete node;
}

QString DirTree::Key(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QString DirTree::ImageKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, ImageRole).toString() : QString();
}

QString DirTree::FullPath(const QTreeWidgetItem *node)
{
    QString k = Key(node);
    if (k.size() > 1 && k.endsWith(u'/'))
        k.chop(1);
    return k;
}

void DirTree::SetSorted(QTreeWidgetItem *node, bool sorted)
{
    if (!node)
        throw std::runtime_error("Object variable not set");
    {
        // The role is not shown: the view need not hear of it (a notice per
        // node costs as much as adding the node).
        const QSignalBlocker quiet(model());
        node->setData(0, SortedRole, sorted);
    }
    if (sorted && node->childCount() > 1) {
        QList<QTreeWidgetItem *> kids = node->takeChildren();
        std::stable_sort(kids.begin(), kids.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
            return lessThan(a->text(0), b->text(0));
        });
        node->addChildren(kids);
    }
}

bool DirTree::IsSorted(const QTreeWidgetItem *node)
{
    return node && node->data(0, SortedRole).toBool();
}

QList<QTreeWidgetItem *> DirTree::NodesInOrder() const
{
    QList<QTreeWidgetItem *> all;
    all.reserve(nodes_.size());
    for (auto it = nodes_.cbegin(); it != nodes_.cend(); ++it)
        all.append(it.value());
    std::sort(all.begin(), all.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return a->data(0, SeqRole).toULongLong() < b->data(0, SeqRole).toULongLong();
    });
    return all;
}

void DirTree::SetDropHighlight(QTreeWidgetItem *node)
{
    if (QTreeWidgetItem *old = DropHighlight()) {
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
        old->setData(0, Qt::FontRole, QVariant());
    }
    markKey_ = node ? Key(node) : QString();
    if (node) {
        // Drawn in the highlight colours of the active window, so the mark stays
        // visible while the tree has no focus; bold, so that it differs from the
        // tree's selection, which many themes draw in the same colours.
        const QPalette pal = palette();
        node->setData(0, Qt::BackgroundRole, pal.brush(QPalette::Active, QPalette::Highlight));
        node->setData(0, Qt::ForegroundRole,
                      pal.brush(QPalette::Active, QPalette::HighlightedText));
        QFont bold = font();
        bold.setBold(true);
        node->setData(0, Qt::FontRole, bold);
    }
}

QIcon DirTree::ImageFor(const QString &imageKey)
{
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(imageKey);
    if (it != cache.cend())
        return *it;
    QString theme;
    QStyle::StandardPixmap fallback = QStyle::SP_DriveHDIcon;
    if (imageKey == u"CF") {
        theme = QStringLiteral("folder");
        fallback = QStyle::SP_DirClosedIcon;
    } else if (imageKey == u"Removable") {
        theme = QStringLiteral("drive-removable-media");
        fallback = QStyle::SP_DriveFDIcon;
    } else if (imageKey == u"Fixed") {
        theme = QStringLiteral("drive-harddisk");
    } else if (imageKey == u"Network") {
        theme = QStringLiteral("folder-remote");
        fallback = QStyle::SP_DriveNetIcon;
    } else if (imageKey == u"CD-ROM") {
        theme = QStringLiteral("media-optical");
        fallback = QStyle::SP_DriveCDIcon;
    } else if (imageKey == u"RAM-Disk") {
        theme = QStringLiteral("media-flash");
    } else {
        theme = QStringLiteral("drive-harddisk");
    }
    QIcon icon = QIcon::fromTheme(theme);
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(fallback);
    cache.insert(imageKey, icon);
    return icon;
}

void DirTree::SetExpanded(QTreeWidgetItem *node, bool expanded)
{
    if (!node)
        throw std::runtime_error("Object variable not set");
    if (node->isExpanded() == expanded)
        return;
    const QString key = Key(node);
    // QTreeView reports program-made expansions through expanded()/collapsed()
    // (itemExpanded/itemCollapsed); where it does not (a node without children
    // cannot open in the view), the notice is raised here.
    const quint64 before = notices_;
    node->setExpanded(expanded);
    if (notices_ == before) {
        if (expanded)
            Q_EMIT itemExpanded(node);
        else
            Q_EMIT itemCollapsed(node);
    }
    // The view keeps a childless node "expanded" although nothing opens; a
    // drive without folders would then close on its next click instead of
    // opening. Such a node goes back to collapsed, without a notice.
    if (expanded) {
        QTreeWidgetItem *still = Node(key);
        if (still && still->childCount() == 0 && still->isExpanded()) {
            const QSignalBlocker quiet(this);
            still->setExpanded(false);
        }
    }
}

QTreeWidgetItem *DirTree::EnsureVisible(const QString &key, const std::function<bool()> &goOn)
{
    QTreeWidgetItem *node = Node(key);
    if (!node)
        throw std::runtime_error("Element not found");
    // Opening an ancestor reloads its children, which replaces the nodes
    // below it: go by keys, never by node pointers held across an opening.
    QStringList ancestors;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ancestors.prepend(Key(p));
    for (const QString &k : std::as_const(ancestors)) {
        QTreeWidgetItem *p = Node(k);
        if (p && !p->isExpanded())
            SetExpanded(p, true);
        if (goOn && !goOn())
            return nullptr;
    }
    node = Node(key);
    if (!node)
        throw std::runtime_error("Element not found");
    scrollToItem(node);
    return node;
}

bool DirTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    bool cancel = false;
    Q_EMIT BeforeLabelEdit(cancel);
    if (cancel)
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void DirTree::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    // A new theme or font: the mark takes the new colours and font.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        SetDropHighlight(DropHighlight());
}

void DirTree::mousePressEvent(QMouseEvent *event)
{
    // A click chooses by itself; a keyboard choice still waiting is dropped.
    keyRest_.stop();
    QTreeWidget::mousePressEvent(event);
}

void DirTree::keyPressEvent(QKeyEvent *event)
{
    QTreeWidgetItem *before = currentItem();
    // A node whose folders are not loaded yet (a drive before its first
    // click) shows no expander; Right or "+" loads and opens it as a click would.
    if (before && !before->isExpanded() && before->childCount() == 0 &&
        (event->key() == Qt::Key_Right || event->key() == Qt::Key_Plus)) {
        SetExpanded(before, true);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before)
        keyRest_.start();
}

void DirTree::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT MouseMoved();
    QTreeWidget::mouseMoveEvent(event);
}
