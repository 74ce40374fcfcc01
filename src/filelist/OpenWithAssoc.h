#pragma once

#include <QString>

class QWidget;

// Opens the file with the program that the desktop associates with its type.
// A hidden file (name starting with "."), a missing path or anything that is
// not a regular file counts as not accessible. The file itself is never run.
// The path is in the exact form (platform/FileNames.h); GIO gets its bytes.
void OpenWithAssoc(QWidget *owner, const QString &fullPath);
