#pragma once

// The main window's size, place and maximised state between runs, kept as
// text values beside the other settings of the program's key ("WinLeft",
// "WinTop", "WinWidth", "WinHeight" in logical pixels of the inner area,
// "WinMax" as "True" or "False").

#include <QList>
#include <QRect>

#include <optional>

class QWidget;

struct WindowPlacement
{
    QRect normal; // the inner area when not maximised
    bool maximised = false;
};

// The saved placement; none when a value is missing or not a whole number.
std::optional<WindowPlacement> LoadWindowPlacement();
// Writes the five values; nothing else in the key changes.
void SaveWindowPlacement(const WindowPlacement &placement);

// Keeps a saved inner area on a screen that exists: one that no longer shows
// enough of it on any screen (a screen removed, a resolution lowered) is
// centred on the primary screen, and one larger than the screen it is on is
// shrunk to that screen. `screens` are the screens' available areas, the
// primary first.
QRect KeepOnScreen(const QRect &saved, const QList<QRect> &screens);

// Gives a window that is not shown yet its saved place (the window keeps its
// own first-start place when nothing is saved).
void RestoreWindowPlacement(QWidget &window);
// Saves the window's place, its normal one while it is maximised or minimised.
void StoreWindowPlacement(const QWidget &window);
