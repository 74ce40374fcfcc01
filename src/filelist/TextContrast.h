#pragma once

#include <QColor>

// Contrast of two colours as the web's accessibility guidelines measure it:
// (lighter luminance + 0.05) / (darker luminance + 0.05), 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);

// The least contrast at which normal text counts as readable.
constexpr double kReadableContrast = 4.5;

// The text colour to draw on `background`: `preferred` (the palette's own)
// where it reads, else black or white, whichever reads better.
QColor ReadableTextColor(const QColor &background, const QColor &preferred);
