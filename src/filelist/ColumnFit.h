#pragma once

// How wide a column of the list must be for its widest text. Shared by the
// grid's column fit and the printed pages of lists made without a window.

#include <QtGlobal>

class FileRowStore;
class QFontMetrics;

// The advance of the widest cell text of store rows 1..rows in grid column
// 0 (name), 1 (last modified) or 2 (size). Only the likely widest texts are
// measured, so millions of rows stay quick.
int WidestCellWidth(const FileRowStore &store, qint64 rows, int column, const QFontMetrics &fm);
