#pragma once

class QWidget;

// Window order values of AlwaysOnTop.
constexpr int HWND_TOPMOST = -1;
constexpr int HWND_NOTOPMOST = -2;

// Puts a window into (-1) or out of (any other value) the topmost band. The
// window flag is changed only when it differs, since changing it re-maps the
// window and activation would otherwise loop.
void AlwaysOnTop(QWidget *window, int order);

// Gives a window an alpha (0 transparent .. 255 opaque). False where the
// platform cannot show a transparent window (no compositing manager on X11,
// the offscreen platform, ...).
bool SetTransparency(QWidget *window, int alpha);

// Whether the running platform can show window opacity.
bool TransparencyAvailable();
