/*
 * Keeps the main window's rectangle and maximised flag as five text values under the settings key,
 * read and written through RegExists, RegRead and RegWrite. RestoreWindowPlacement loads them,
 * gathers the screens' available areas with the primary first, fits the rectangle with
 * KeepOnScreen, sets it and only then adds the maximised state. StoreWindowPlacement picks the
 * normal rectangle and hands it to SaveWindowPlacement. A load gives nothing unless all four
 * numbers parse and the size is positive.
 */
#include "settings/WindowGeometry.h"

#include "settings/SettingsLoad.h"
#include "settings/modRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QString valuePath(const char *name)
{
    return SettingsKey() + u'\\' + QLatin1String(name);
}

// RegExists is asked first, so a missing value gives none quietly instead of a RegRead error box;
// text that is not a whole number after trimming also gives none.
std::optional<int> readInt(const char *name)
{
    const QString path = valuePath(name);
    if (!RegExists(path))
        return std::nullopt;
    bool ok = false;
    const int v = RegRead(path).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// At least this much of a window must lie on a screen for it to be found and
// dragged back by its caption.
constexpr int kMinVisible = 48;

} // namespace

std::optional<WindowPlacement> LoadWindowPlacement()
{
    const auto left = readInt("WinLeft");
    const auto top = readInt("WinTop");
    const auto width = readInt("WinWidth");
    const auto height = readInt("WinHeight");
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    WindowPlacement p;
    p.normal = QRect(*left, *top, *width, *height);
    const QString maxPath = valuePath("WinMax");
    // A missing value, or any text but "True" in any case, reads as not maximised.
    p.maximised = RegExists(maxPath) &&
                  RegRead(maxPath).toString().trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
    return p;
}

void SaveWindowPlacement(const WindowPlacement &placement)
{
    const QRect &r = placement.normal;
    RegWrite(valuePath("WinLeft"), QString::number(r.x()), 1);
    RegWrite(valuePath("WinTop"), QString::number(r.y()), 1);
    RegWrite(valuePath("WinWidth"), QString::number(r.width()), 1);
    RegWrite(valuePath("WinHeight"), QString::number(r.height()), 1);
    RegWrite(valuePath("WinMax"),
             placement.maximised ? QStringLiteral("True") : QStringLiteral("False"), 1);
}

QRect KeepOnScreen(const QRect &saved, const QList<QRect> &screens)
{
    if (screens.isEmpty() || saved.isEmpty())
        return saved;
    // The screen showing most of the window; none when too little is seen.
    const QRect *home = nullptr;
    long long best = 0;
    for (const QRect &s : screens) {
        const QRect common = s.intersected(saved);
        const long long area = (long long)common.width() * common.height();
        // The bar is the smaller of 48 and the window's own side, so a 30-wide window counts when
        // all 30 columns are seen. Example: a 1000x700 window at x=1900 on a screen 1920 wide
        // shows 20 columns there, which is too few.
        if (common.width() >= std::min(kMinVisible, saved.width()) &&
            common.height() >= std::min(kMinVisible, saved.height()) && area > best) {
            best = area;
            home = &s;
        }
    }
    QRect r = saved;
    if (!home) {
        home = &screens.front();
        r.moveCenter(home->center());
    }
    // Shrinking first keeps the clamp bounds ordered, and right()+1 is the first column past Qt's
    // inclusive edge. Example: on a screen spanning 0..1919, an 800-wide window at left 1500 moves
    // to 1120.
    r.setWidth(std::min(r.width(), home->width()));
    r.setHeight(std::min(r.height(), home->height()));
    // Whole window on its screen where it fits: the caption stays reachable.
    r.moveLeft(std::clamp(r.left(), home->left(), home->right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), home->top(), home->bottom() + 1 - r.height()));
    return r;
}

void RestoreWindowPlacement(QWidget &window)
{
    const std::optional<WindowPlacement> saved = LoadWindowPlacement();
    if (!saved)
        return;
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen *s : QGuiApplication::screens()) {
        if (s != QGuiApplication::primaryScreen())
            screens << s->availableGeometry();
    }
    window.setGeometry(KeepOnScreen(saved->normal, screens));
    if (saved->maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void StoreWindowPlacement(const QWidget &window)
{
    WindowPlacement p;
    const bool maximisedOrMinimised =
        window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    // normalGeometry() gives the rectangle to return to while the window is maximised or
    // minimised; when it is not valid, the current geometry is used instead.
    p.normal = maximisedOrMinimised ? window.normalGeometry() : window.geometry();
    if (!p.normal.isValid())
        p.normal = window.geometry();
    p.maximised = window.windowState().testFlag(Qt::WindowMaximized);
    SaveWindowPlacement(p);
}
