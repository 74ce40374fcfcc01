#pragma once

// Walking a folder (and, when asked, every folder below it) and appending a
// row per entry whose name matches the user's pattern.

#include <QString>

#include <vector>

struct ProgramState;
class StatusOutput;

// Walks baseFolder + relPath. With bSubDirs every subfolder comes first (depth
// first, children before parents), then the folder's own matching entries.
// Never follows a symbolic link into a folder, never enters pseudo file systems
// (proc, sysfs, ...); unreadable folders give no rows and no message.
// Both paths are in the exact form of platform/FileNames.h.
void FillArrWFileNames(ProgramState &st, StatusOutput &out, const QString &baseFolder,
                       const QString &pattern, const QString &relPath);

// How many reader threads a scan uses besides the window's thread (0: the
// window's thread makes every system call itself). The rows, their order,
// the messages and the stops are the same either way.
void SetScanThreads(int threads);
int ScanThreads();

// The text cut before its first NUL character.
QString TrimNull(const QString &text);

// A file name pattern: "*" any run, "?" one character, case-insensitive (also
// beyond ASCII). "*.*" matches every name, with or without a dot; an empty
// pattern matches nothing.
class WildcardPattern
{
public:
    explicit WildcardPattern(const QString &pattern);
    // The name as bytes from disk; bytes that are not UTF-8 match only "?" and "*".
    bool Matches(const char *utf8, qsizetype len) const;
    bool Matches(const QString &name) const;
    bool MatchesEverything() const { return all_; }

private:
    bool matchFolded(const char32_t *s, std::size_t n) const;

    std::vector<char32_t> pat_;
    bool all_ = false;
    bool none_ = false;
    mutable std::vector<char32_t> scratch_; // reused per name: no allocation per entry
};
