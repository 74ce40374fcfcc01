#pragma once

// The variables that every part of the program shares, under the names that
// the whole code base uses for them (strCurDir, bGoOn, DBArr, ...). One
// object lives for the run; tests build a fresh one per case.

#include "filelist/FileRowStore.h"

#include <QString>
#include <QStringList>

struct ProgramState
{
    QString strStatus;   // the current status text
    FileRowStore DBArr;  // the rows of the current list
    QString strCurDir;   // listed folder with one trailing "/"; empty: none chosen
    bool bBusy = false;  // a list refresh runs; further refreshes are dropped
    QString strListFile; // path of the list file last written, tried or deleted
    int iSortOrder = 0;  // 0 ascending, 1 descending
    int iSortCol = 1;    // 1 name, 2 last modified, 3 size
    int iSortType = 9;   // comparison type of the sort column: 9, 4 or 11
    QStringList strColNames{QStringLiteral("file name"), QStringLiteral("last modified"),
                            QStringLiteral("size(KB)")};
    bool bSubDirs = false;    // list all subfolders too (never saved)
    bool bShowDirs = false;   // list folders
    bool bShowFiles = false;  // list files (the settings load switches it on)
    int iWindowState = 0;     // 1 while minimised
    bool bGoOn = true;        // long work may go on
    bool bQuit = false;       // the window has been asked to close
    double dblTotalKB = 0;    // running size total of the listed files, in KB
    int iSplitPos = 50;       // splitter position, percent of the inner width
    bool bNoTreeSave = false; // Esc: do not save tree and last folder on exit
};
