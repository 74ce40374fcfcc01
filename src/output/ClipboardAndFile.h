#pragma once

// The list on the clipboard (tab-separated, names as shown) and in the list
// file "  DirListFile.txt" (";"-separated, UTF-8 with each name's own bytes),
// and deleting that file again.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

struct ProgramState;

// Lists the folder again (the list refresh), so the list file shows up or vanishes.
using RefreshList = std::function<void()>;

// The list file's path in a folder, with one separator between folder and name.
QString ListFilePath(const QString &folder);

// Replaces the clipboard's text with every row's line but the list file's.
void CopyToClipboard(ProgramState &st);

// Where the list file goes when the listed folder cannot take it, tried in
// this order: the program's folder (never writable once installed), the
// user's documents folder, the home folder.
QStringList ListFileFallbackFolders();

// Writes the list file into `folder` (strCurDir), or, when that fails, into
// the first of `fallbacks` that takes it and says where. The file is replaced
// as a whole or not at all. When no folder takes it, the last failure is
// reported with its description and the list is not refreshed.
void SaveListFile(ProgramState &st, const QString &folder, const RefreshList &refresh,
                  const QStringList &fallbacks = ListFileFallbackFolders());

// Deletes the list file last written or tried (before the first save: the
// one in `folder`) and refreshes the list. Reports nothing.
void DeleteListFile(ProgramState &st, const QString &folder, const RefreshList &refresh);
