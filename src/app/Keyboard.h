#pragma once

#include <QString>

class frmLystrand;

// Added to the status text by Esc; any other key takes it away again.
inline const QString &NoTreeSaveSuffix()
{
    static const QString s = QStringLiteral(" (directory tree will not be saved on exit)");
    return s;
}

// The window's key handling, seeing every key before the focused control:
// Enter and F5 list again, F6 fits the columns, Esc stops long work and marks
// the tree as not to be saved.
void Form_KeyDown(frmLystrand &f, int keyCode, int shift);
