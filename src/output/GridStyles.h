#pragma once

class FileGrid;
class QAction;
class QString;

// The style toolbar: "no", "c", "sw", "co" set the grid's alternating rows
// and row dividers.
void Toolbar2_ButtonClick(FileGrid &grid, QAction *button);
void ApplyGridStyle(FileGrid &grid, const QString &key);
