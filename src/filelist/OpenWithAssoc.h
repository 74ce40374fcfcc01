#pragma once

#include <QString>

class QWidget;

// Opens the file with the program that the desktop associates with its type.
// A hidden file (name starting with "."), a missing path or anything that is
// not a regular file counts as not accessible. The file itself is never run.
void OpenWithAssoc(QWidget *owner, const QString &fullPath);
