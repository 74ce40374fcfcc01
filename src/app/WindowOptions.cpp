/*
 * Shows the main window translucent or keeps it above other windows. Transparency is reported as
 * available on Wayland always, and on X11 only when some client owns the compositing-manager
 * selection of screen 0. Any other platform gets none. SetTransparency checks this before it
 * changes the window's opacity. AlwaysOnTop turns Qt's stays-on-top flag on or off and reports
 * errors in a message box.
 */
#include "app/WindowOptions.h"

#include "platform/MessageBox.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <exception>

namespace {

// A compositing manager owns the selection _NET_WM_CM_S<screen> on X11.
bool x11CompositorRunning()
{
#if QT_CONFIG(xcb)
    // qGuiApp is null before the application object exists, and the X11 interface is null on other
    // platforms.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *c = x11->connection();
    const char name[] = "_NET_WM_CM_S0";
    // The atom is only looked up, never created (only_if_exists is 1), so NONE means no client has
    // ever named it.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t a = atom->atom;
    // xcb replies are malloc'd and must be freed by the caller.
    std::free(atom);
    if (a == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    if (!owner)
        return false;
    // The selection has an owner exactly when a compositing manager is running.
    const bool running = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return running;
#else
    return false;
#endif
}

} // namespace

bool TransparencyAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(u"wayland"))
        return true;
    if (platform == u"xcb")
        return x11CompositorRunning();
    return false;
}

bool SetTransparency(QWidget *window, int alpha)
{
    // Out-of-range alphas change nothing and return false, as a missing compositor does.
    if (!window || alpha < 0 || alpha > 255 || !TransparencyAvailable())
        return false;
    // Qt wants 0.0 to 1.0, so alpha 128 gives about 0.502.
    window->setWindowOpacity(alpha / 255.0);
    return true;
}

void AlwaysOnTop(QWidget *window, int order)
{
    try {
        // The null case goes to the same message box as any other error.
        if (!window)
            throw std::runtime_error("Object variable not set");
        // Any order other than HWND_TOPMOST means the window leaves the topmost band.
        const bool want = order == HWND_TOPMOST;
        const bool has = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (want == has)
            return;
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, want);
        // Changing the flag hides a shown window.
        if (visible)
            window->show();
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("modStd.AlwaysOnTop : ") + QString::fromUtf8(e.what()));
    }
}
