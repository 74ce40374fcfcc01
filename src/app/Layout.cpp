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

    r.chkAllwOT = {75, in.toolbar1Height + 75, in.chkAllwOTWidth, in.chkAllwOTHeight};
    r.slTransp = {75 + in.chkAllwOTWidth, in.toolbar1Height + 75, W / 2 - 150 - in.chkAllwOTWidth,
                  in.slTranspHeight};

    r.TreeViewDirs.top = r.slTransp.top + r.slTransp.height + 75;
    r.TreeViewDirs.left = 75;
    r.TreeViewDirs.width = W * p / 100 - 225;
    r.TreeViewDirs.height = H - r.TreeViewDirs.top - 75 - in.statusBarHeight;

    r.FileGrid.top = r.TreeViewDirs.top;
    r.FileGrid.left = W * p / 100 + 75;
    r.FileGrid.width = W - r.TreeViewDirs.width - 375;
    r.FileGrid.height = H - r.FileGrid.top - 75 - in.statusBarHeight;

    r.Frame1 = {r.TreeViewDirs.left + r.TreeViewDirs.width + 75, in.frame1Top, in.frame1Width,
                r.TreeViewDirs.height};

    r.Toolbar2 = {W - in.toolbar2Width - 75, 0, in.toolbar2Width, in.toolbar2Height};
    r.fraShow = {W * 50 / 100 + 37.5, r.FileGrid.top - in.fraShowHeight - 75, in.fraShowWidth,
                 in.fraShowHeight};
    r.chkSubDirs = {r.Toolbar2.left + 75, r.FileGrid.top - in.chkSubDirsHeight - 75,
                    in.chkSubDirsWidth, in.chkSubDirsHeight};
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
