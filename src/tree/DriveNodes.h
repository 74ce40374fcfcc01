#pragma once

#include "platform/Drives.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class DirTree;
struct ListControls;
struct ProgramState;

// The image key of a drive type code ("Unknown" for codes outside 0..5).
QString DriveImageKey(int typeCode);

// The tree key of a drive's root: its path with one trailing "/".
QString DriveKey(const QString &rootPath);

// Adds one top-level node per drive; stops early when bGoOn turns False.
// The form without a list reads the system's drives and then follows the
// mount table for the rest of the run (see DriveWatch).
void GetSysDrives(ListControls &list);
void GetSysDrives(const ProgramState &st, DirTree &tree, const QList<platform::DriveInfo> &drives);

// True when the path is a drive's own root. Appends "/" to the caller's path
// when it does not end in one.
bool IsDriveRoot(QString &path, const DirTree &tree);

// What changed between two readings of the drive list: the drives to add, in
// the new reading's order, and the drives to remove. A mount point that now
// holds another volume counts as one of each.
struct DriveChanges
{
    QList<platform::DriveInfo> added;
    QList<platform::DriveInfo> removed;
    bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
};
DriveChanges CompareDrives(const QList<platform::DriveInfo> &before,
                           const QList<platform::DriveInfo> &after);

// Keeps the tree's drive nodes in line with the mounted volumes while the
// program runs: a volume mounted later gets a node at the end of the top
// level, an unmounted one loses its node (when it held the listed folder, the
// mark goes as for any missing node and the list keeps its rows). Nodes never
// change under running work: while long work yields (a tree load, the tree's
// restore or save, a list refresh) or the tree is locked, the change waits and
// is applied once that work is over.
class DriveWatch : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<QList<platform::DriveInfo>()>;

    // Reads the drives the tree starts with through `read`; with
    // `followSystem` the system's mount monitor calls MountsChanged. Lives
    // as long as the list's tree.
    DriveWatch(ListControls &list, Reader read, bool followSystem = false);

    // The drives the tree's nodes stand for.
    const QList<platform::DriveInfo> &Known() const { return known_; }
    // True while a change waits for running work to end.
    bool Pending() const { return retry_.isActive(); }

    // The handler of a change of the mount table: reads the drives again and
    // applies the difference, now or as soon as the tree is free.
    void MountsChanged();

private:
    bool treeIsFree() const;
    void applyWhenFree();
    void apply();
    // Shows the mount point `key` of a drive that went as a folder again; true if added.
    bool restoreMountPoint(DirTree &tree, const QString &key);

    ListControls &list_;
    Reader read_;
    QList<platform::DriveInfo> known_;
    QList<platform::DriveInfo> latest_;
    QTimer retry_;
};
