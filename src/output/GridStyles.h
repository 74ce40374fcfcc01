#pragma once

class QAction;
class QString;
class frmLystrand;

// The style toolbar: "no", "c", "sw", "co" set the grid's alternating rows
// and row dividers.
void Toolbar2_ButtonClick(frmLystrand &f, QAction *button);
void ApplyGridStyle(frmLystrand &f, const QString &key);
