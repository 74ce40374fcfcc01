#pragma once

class QAction;
class QString;
class frmLystrand;

// The output toolbar: a click on a button, and on an entry of a button's
// drop-down menu. Both dispatch on the exact, case-sensitive key.
void Toolbar1_ButtonClick(frmLystrand &f, QAction *button);
void Toolbar1_ButtonMenuClick(frmLystrand &f, QAction *entry);
