#include "app/Layout.h"

#include <algorithm>
#include <cmath>

long long RoundHalfEven(double v)
{
    return static_cast<long long>(std::nearbyint(v)); // default rounding mode: to nearest even
}

LayoutResult ComputeLayout(const LayoutInput &in)
{
    LayoutResult r;
    const double W = in.innerWidth;
    const double H = in.innerHeight;
    r.splitPos = std::clamp(in.splitPos, 10, 90);
    const double p = r.splitPos;
    constexpr double gap = 75;
    // The frame's caption is drawn inside its top edge: it stays in the window.
    constexpr double frameMinTop = 45;

    const double rowTop = in.toolbar1Height + gap;
    r.chkAllwOT = {gap, rowTop, in.chkAllwOTWidth, in.chkAllwOTHeight};
    r.slTransp = {gap + in.chkAllwOTWidth, rowTop, W / 2 - 150 - in.chkAllwOTWidth,
                  in.slTranspHeight};
    r.Toolbar2 = {W - in.toolbar2Width - gap, 0, in.toolbar2Width, in.toolbar2Height};

    // The list's top: below the transparency row, and low enough for the
    // option row above it.
    double listTop = rowTop + std::max(in.slTranspHeight, in.chkAllwOTHeight) + gap;
    listTop = std::max(listTop, frameMinTop + in.fraShowHeight + gap);
    listTop = std::max(listTop, r.Toolbar2.bottom() + in.chkSubDirsHeight + gap);

    r.chkSubDirs = {std::min(r.Toolbar2.left + gap, W - gap - in.chkSubDirsWidth),
                    listTop - in.chkSubDirsHeight - gap, in.chkSubDirsWidth, in.chkSubDirsHeight};
    r.fraShow = {W * 50 / 100 + 37.5, listTop - in.fraShowHeight - gap, in.fraShowWidth,
                 in.fraShowHeight};
    // Clear of "search in subdirs" and, where it reaches up so far, of Toolbar2.
    double rightLimit = r.chkSubDirs.left - gap;
    if (r.fraShow.top < r.Toolbar2.bottom())
        rightLimit = std::min(rightLimit, r.Toolbar2.left - gap);
    r.fraShow.left = std::min(r.fraShow.left, rightLimit - r.fraShow.width);
    // Beside Toolbar1's buttons only where they leave room; else below them.
    if (r.fraShow.top < in.toolbar1Height && r.fraShow.left < in.toolbar1ContentWidth + gap) {
        listTop = std::max(listTop, in.toolbar1Height + in.fraShowHeight + gap);
        r.fraShow.top = listTop - in.fraShowHeight - gap;
        r.chkSubDirs.top = listTop - in.chkSubDirsHeight - gap;
    }
    // The slider ends where the frame begins, as in the design (112.5 before it).
    const double sliderRight = r.fraShow.left - 112.5;
    if (r.slTransp.right() > sliderRight)
        r.slTransp.width = std::max(in.slTranspMinWidth, sliderRight - r.slTransp.left);

    r.TreeViewDirs.top = listTop;
    r.TreeViewDirs.left = gap;
    r.TreeViewDirs.width = W * p / 100 - 225;
    r.TreeViewDirs.height = H - r.TreeViewDirs.top - gap - in.statusBarHeight;

    r.FileGrid.top = r.TreeViewDirs.top;
    r.FileGrid.left = W * p / 100 + gap;
    r.FileGrid.width = W - r.TreeViewDirs.width - 375;
    r.FileGrid.height = H - r.FileGrid.top - gap - in.statusBarHeight;

    r.Frame1 = {r.TreeViewDirs.left + r.TreeViewDirs.width + gap,
                std::max(in.frame1Top, listTop - gap), in.frame1Width, r.TreeViewDirs.height};
    return r;
}

int SplitFromDrag(double frame1Left, double mouseX, double innerWidth)
{
    const double denom = innerWidth - 225;
    if (denom <= 0)
        return 50;
    const double v = (frame1Left + mouseX - 75) / denom * 100;
    return static_cast<int>(std::clamp<long long>(RoundHalfEven(v), -32768, 32767));
}

int AlphaFromSlider(int value)
{
    return static_cast<int>(std::clamp<long long>(RoundHalfEven(value * 255.0 / 100.0), 0, 255));
}
