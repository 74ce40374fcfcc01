#pragma once

// The main window's geometry as a pure function of the inner size, the split
// position and the sizes of the controls whose size the layout keeps. All
// values are twips (1/1440 inch), as doubles.

struct TwipRect
{
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct LayoutInput
{
    double innerWidth = 9120;  // W
    double innerHeight = 6300; // H
    int splitPos = 50;         // p, percent
    double toolbar1Height = 600;
    double statusBarHeight = 330;
    double chkAllwOTWidth = 1335, chkAllwOTHeight = 225;
    double slTranspHeight = 285;
    double toolbar2Width = 2430, toolbar2Height = 570;
    double fraShowWidth = 1935, fraShowHeight = 915;
    double chkSubDirsWidth = 1695, chkSubDirsHeight = 225;
    double frame1Top = 960, frame1Width = 75;
    // Where Toolbar1's buttons end (the "show" frame stays clear of them) and
    // how narrow the slider may get to make room for the option row.
    double toolbar1ContentWidth = 0;
    double slTranspMinWidth = 0;
};

struct LayoutResult
{
    int splitPos = 50; // after the 10..90 clamp
    TwipRect chkAllwOT, slTransp, TreeViewDirs, FileGrid, Frame1, Toolbar2, fraShow, chkSubDirs;
};

// Minimum outer window size (borders and caption included).
constexpr double kMinOuterWidthTwips = 9240;
constexpr double kMinOuterHeightTwips = 6500;

// The design's positions where the controls fit; where their real sizes do
// not fit (a larger font, a higher scale), the option row gives way: the
// grid and tree move down so the "show" frame keeps its caption inside the
// window and "search in subdirs" stays below the style toolbar, and the
// frame moves left (the slider narrows) so nothing overlaps.
LayoutResult ComputeLayout(const LayoutInput &in);

// The split after a drag with the left button: (left of Frame1 + x - 75) /
// (W - 225) * 100, rounded half to even. Not clamped (the layout clamps).
int SplitFromDrag(double frame1Left, double mouseX, double innerWidth);

// Round half to even, as the design's rounding does.
long long RoundHalfEven(double v);

// Slider value 0..100 to an alpha byte, halves to even (50 gives 128).
int AlphaFromSlider(int value);
