#pragma once

#include "platform/Drives.h"

#include <QString>

class DirTree;
class frmLystrand;

// The image key of a drive type code ("Unknown" for codes outside 0..5).
QString DriveImageKey(int typeCode);

// The tree key of a drive's root: its path with one trailing "/".
QString DriveKey(const QString &rootPath);

// Adds one top-level node per drive; stops early when bGoOn turns False.
void GetSysDrives(frmLystrand &f);
void GetSysDrives(frmLystrand &f, const QList<platform::DriveInfo> &drives);

// True when the path is a drive's own root. Appends "/" to the caller's path
// when it does not end in one.
bool IsDriveRoot(QString &path, const DirTree &tree);

// Marks the node whose key is the path; with an empty path shows the hint
// "Click on folder to show content". A missing node clears the mark and
// moves the focus to the pattern box.
void SelectTreeNode(frmLystrand &f, const QString &path);
