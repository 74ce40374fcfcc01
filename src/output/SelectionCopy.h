#pragma once

#include <QList>

struct ProgramState;

// Puts the given store rows (1..n, in this order) on the clipboard in the
// Copy command's format: one line per row, the cells separated by tabs, each
// line ended by CR LF, the list file's own row left out. No rows: the
// clipboard is left as it is.
void CopyRowsToClipboard(ProgramState &st, const QList<qint64> &rows);
