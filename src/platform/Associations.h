#pragma once

// The desktop's associations, asked through GIO: the program that opens a
// file of a given type, and the program that handles a URI scheme (http,
// mailto). Programs are always started with an argument vector; a file that
// is itself executable is never run, only handed to its associated program.

#include <QString>

#include <memory>

namespace platform {

// One command-line argument may hold at most this many bytes (the kernel's
// MAX_ARG_STRLEN less the terminating NUL); a longer URI cannot be handed over.
constexpr qsizetype kMaxArgumentBytes = 131071;

// A program found for a file or a URI scheme. Empty when there is none.
struct AppLookup
{
    std::shared_ptr<void> app; // the GAppInfo, released with the last copy
    QString name;              // the program's display name
    QString contentType;       // the file's content type (file look-ups only)
    QString error;             // why nothing was found, when a lookup failed
    bool found() const { return static_cast<bool>(app); }
};

struct LaunchResult
{
    bool ok = false;
    QString error;
};

// The default program for the file's content type (sniffed from the file,
// else guessed from its name). Paths here are in the exact form of
// platform/FileNames.h: GIO gets the name's own bytes.
AppLookup DefaultAppForFile(const QString &path);

// The default handler of a URI scheme such as "http" or "mailto".
AppLookup DefaultAppForScheme(const QString &scheme);

// Starts the program with the one file.
LaunchResult LaunchWithFile(const AppLookup &app, const QString &path);

// Starts the program with the one URI; a URI longer than kMaxArgumentBytes
// is refused before anything starts.
LaunchResult LaunchWithUri(const AppLookup &app, const QByteArray &uri);

// The text for a URI that is too long to be handed over.
QString UriTooLongText(qsizetype bytes);

} // namespace platform
