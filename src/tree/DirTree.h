#pragma once

// The folder tree control. QTreeWidget does not know node keys, so this
// adapter gives every node a unique key (its full path with one trailing "/"),
// keeps the order in which nodes were added (the node collection), keeps the
// children of nodes marked Sorted in alphabetical order while the top level
// keeps the order of adding, draws one "drop-highlight" mark that is
// independent of selection and focus, and reports expansions and collapses,
// those made by the program included.

#include "platform/Regional.h"

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>
#include <vector>

class DirTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Relationship codes when adding a node.
    static constexpr int tvwFirst = 0;
    static constexpr int tvwChild = 4;
    // How long a node chosen with the arrow keys stays current before it is listed.
    static constexpr int kKeyRestMs = 300;

    explicit DirTree(QWidget *parent = nullptr);

    // Adds a top-level node (relative empty) or a child of the node `relative`.
    // Throws std::runtime_error when the key exists already or the relative is missing.
    QTreeWidgetItem *Add(const QString &relative, int relationship, const QString &key,
                         const QString &text, const QString &imageKey);
    QTreeWidgetItem *Node(const QString &key) const { return nodes_.value(key); }
    bool Contains(const QString &key) const { return nodes_.contains(key); }
    int NodeCount() const { return int(nodes_.size()); }
    // Room for this many keys, so that adding them does not regrow the table.
    void Reserve(qsizetype keys)
    {
        if (keys > nodes_.capacity())
            nodes_.reserve(keys);
    }

    // Removes the node and everything below it. Throws when the key is missing.
    void Remove(const QString &key);
    // Forgets the keys of a node taken out of the tree and of its subtree,
    // before the caller deletes it.
    void Forget(QTreeWidgetItem *node) { unregister(node); }
    // Removes children of the node from the last one on, with everything below
    // them: at least one child, and further ones while the nodes removed stay
    // under `maxNodes`. Returns the count of children removed. Removing them
    // as one range spares the view a notice per child.
    int DropLastChildren(QTreeWidgetItem *node, int maxNodes);

    static QString Key(const QTreeWidgetItem *node);
    static QString ImageKey(const QTreeWidgetItem *node);
    // The node's full path: its key without the trailing "/" ("/" stays "/").
    static QString FullPath(const QTreeWidgetItem *node);

    void SetSorted(QTreeWidgetItem *node, bool sorted);
    static bool IsSorted(const QTreeWidgetItem *node);

    // Every node in the order of adding (a node added later comes after every
    // node that existed before it, so parents come before their children).
    QList<QTreeWidgetItem *> NodesInOrder() const;

    // The mark of the listed folder; nullptr clears it.
    void SetDropHighlight(QTreeWidgetItem *node);
    QTreeWidgetItem *DropHighlight() const { return Node(markKey_); }

    static QIcon ImageFor(const QString &imageKey);

    // Expansion set by the program; expand and collapse notices follow as for
    // a user's action.
    void SetExpanded(QTreeWidgetItem *node, bool expanded);
    // Opens the node's collapsed ancestors and scrolls it into view; returns
    // the node (which the openings may have replaced). Throws when missing.
    // When `goOn` answers false after an opening, stops there and returns null.
    QTreeWidgetItem *EnsureVisible(const QString &key, const std::function<bool()> &goOn = {});

Q_SIGNALS:
    // Before a node's text would be edited; set cancel to refuse.
    void BeforeLabelEdit(bool &cancel);
    void MouseMoved();
    // The node made current with the keyboard has stayed current for
    // kKeyRestMs: a held arrow key gives one notice, for the node it stops at.
    void KeyboardChoice(const QString &key);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool lessThan(const QString &a, const QString &b) const;
    // Returns the count of nodes forgotten.
    int unregister(QTreeWidgetItem *node);

    QHash<QString, QTreeWidgetItem *> nodes_;
    std::vector<QTreeWidgetItem *> walk_; // reused by unregister
    QString markKey_;
    quint64 nextSeq_ = 0;
    quint64 notices_ = 0;
    QCollator collator_ = platform::NameCollator();
    QTimer keyRest_;
};
