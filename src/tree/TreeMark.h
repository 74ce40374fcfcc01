#pragma once

#include <QString>

struct ListControls;

// Marks the node whose key is the path; with an empty path shows the hint
// "Click on folder to show content". A missing node clears the mark and
// moves the focus to the pattern box.
void SelectTreeNode(ListControls &list, const QString &path);
