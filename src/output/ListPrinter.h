#pragma once

// Lays the list out on pages and paints them: the page header at the top
// left, the column headers on every page, the rows in the grid's order,
// style and alignment on white paper, and "Page: N" centred at the bottom.
// Dates, sizes and headers stay on one line (their columns as wide as their
// widest cell); the name column takes the rest of the width and long names
// wrap, the row growing with them.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "output/ListText.h"

class FileRowStore;
class QPainter;
class QPagedPaintDevice;

// What is printed: store rows in the order of the grid, and how the grid shows them.
struct PrintSource
{
    const FileRowStore *store = nullptr;
    std::vector<qint64> rows; // store rows, in the grid's order
    QStringList captions;     // headers of the grid's columns 0..2 (store columns 1..3)
    bool alternating = true;  // rows alternately pale yellow and white
    bool dividers = false;    // a black line between rows
};

class ListPrinter
{
public:
    ListPrinter(const PrintSource &source, const QString &pageHeader);

    // Lays the pages out for the device's page size and resolution.
    void Layout(QPagedPaintDevice *device);
    int PageCount() const { return int(pageStarts_.size()); }
    // Paints page `page` (0-based) with a painter that is active on the laid-out device.
    void PaintPage(QPainter &painter, int page);
    // Lays out and paints every page on the device (a printer or a PDF writer).
    bool Print(QPagedPaintDevice *device);

    static QColor EvenRowColor() { return QColor(254, 255, 193); }

private:
    const QByteArray &cellBytes(qint64 row, int col);
    // Decoded as the list texts are: a name's leading byte order mark stays.
    QString cellText(qint64 row, int col) { return DecodeListText(cellBytes(row, col)); }
    int cellLines(qint64 row, int col, qreal width);
    qreal cellWidth(qint64 row, int col);
    // The width of text that is all ASCII, from the table; nothing otherwise.
    std::optional<qreal> asciiWidth(QByteArrayView bytes) const;
    qreal rowHeight(std::size_t i) const { return rowLines_[i] * lineH_ + 2 * padV_; }
    qreal textWidth(const QString &text) const;
    int linesFor(const QString &text, qreal width, const QFont &font) const;
    void drawText(QPainter &painter, const QRectF &box, const QString &text, int lines,
                  const QFont &font, Qt::Alignment align = Qt::AlignLeft);

    PrintSource src_;
    QString header_;
    QFont font_;
    QFont boldFont_;
    QFontMetricsF fm_{QFont()};
    qreal pageW_ = 0, pageH_ = 0;
    qreal lineH_ = 0, ascent_ = 0, pad_ = 0, padV_ = 0, penW_ = 1;
    qreal headerH_ = 0, captionH_ = 0, footerH_ = 0;
    qreal colX_[4] = {};
    qreal asciiAdvance_[128] = {};
    std::vector<std::uint16_t> rowLines_; // lines per printed row
    std::vector<std::size_t> pageStarts_; // first printed row of each page
    QPagedPaintDevice *device_ = nullptr;
    DateTextCache dates_;
    SizeText sizes_;
    QByteArray cell_; // the cell last made, reused
};
