/*
 * Turns a PrintSource into printed pages in two passes. Layout reads the device's size and font
 * metrics, fills the ASCII advance table, fixes the column edges, counts each row's lines and
 * splits the rows into pages. PaintPage then draws one page from those stored results, so Layout
 * must first run on the same device. Print does both for every page. Cell text is rebuilt on
 * demand into one reused buffer, and widths come from the advance table when a cell is pure ASCII,
 * else from font metrics or a QTextLayout.
 */
#include "output/ListPrinter.h"

#include "filelist/FileRowStore.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {
QTextOption wrapOption(Qt::Alignment align = Qt::AlignLeft)
{
    // Names without blanks still wrap: at word boundaries where there are any, else anywhere.
    QTextOption o(align);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// The size column stands to the right, as in the grid.
Qt::Alignment columnAlignment(int col)
{
    return col == 2 ? Qt::AlignRight : Qt::AlignLeft;
}
} // namespace

ListPrinter::ListPrinter(const PrintSource &source, const QString &pageHeader)
    : src_(source), header_(pageHeader)
{
    // The text must read back as typed (no ligatures) from a PDF.
    font_ = QGuiApplication::font();
    font_.setPointSizeF(8.25);
    font_.setStyleStrategy(QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferNoShaping));
    boldFont_ = font_;
    boldFont_.setBold(true);
}

// Builds the cell's UTF-8 bytes into cell_, reusing its storage, so the returned reference is
// overwritten by the next call and callers must measure or decode it first. Column 0 is the name,
// 1 the date, 2 the size: "Directory" for folders, nothing when the name parts are unwritten.
const QByteArray &ListPrinter::cellBytes(qint64 row, int col)
{
    cell_.resize(0);
    ByteSink out(cell_);
    switch (col) {
    case 0:
        AppendNameCell(out, *src_.store, row);
        break;
    case 1:
        dates_.AppendUtf8(out, src_.store->MTimeSecs(row));
        break;
    default:
        if (src_.store->IsFolderRow(row))
            out.Add("Directory", 9);
        else if (src_.store->NamePartsOf(row).written)
            sizes_.Append(out, src_.store->SizeBytes(row));
        break;
    }
    out.Finish();
    return cell_;
}

std::optional<qreal> ListPrinter::asciiWidth(QByteArrayView bytes) const
{
    // Most cells are ASCII: their width adds up from a table, without a string or a layout.
    qreal w = 0;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 128)
            return std::nullopt;
        w += asciiAdvance_[u];
    }
    return w;
}

int ListPrinter::cellLines(qint64 row, int col, qreal width)
{
    const QByteArray &bytes = cellBytes(row, col);
    // An ASCII cell that fits the width counts as one line without building a QString; anything
    // else is laid out in full.
    if (const std::optional<qreal> w = asciiWidth(bytes); w && *w <= width)
        return 1;
    return linesFor(DecodeListText(bytes), width, font_);
}

qreal ListPrinter::cellWidth(qint64 row, int col)
{
    const QByteArray &bytes = cellBytes(row, col);
    if (const std::optional<qreal> w = asciiWidth(bytes))
        return *w;
    return fm_.horizontalAdvance(DecodeListText(bytes));
}

qreal ListPrinter::textWidth(const QString &text) const
{
    qreal w = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return fm_.horizontalAdvance(text);
        w += asciiAdvance_[c.unicode()];
    }
    return w;
}

int ListPrinter::linesFor(const QString &text, qreal width, const QFont &font) const
{
    // The advance table was measured with font_, so this shortcut holds only for that font; bold
    // text always goes through the layout.
    if (&font == &font_ && textWidth(text) <= width)
        return 1;
    QTextLayout layout(text, font, device_);
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // rowLines_ stores 16-bit counts, so the result is capped at 65535; empty text still takes one
    // line.
    return std::clamp(lines, 1, 65535);
}

void ListPrinter::Layout(QPagedPaintDevice *device)
{
    device_ = device;
    fm_ = QFontMetricsF(font_, device);
    const QFontMetricsF boldFm(boldFont_, device);
    pageW_ = device->width();
    pageH_ = device->height();
    lineH_ = fm_.lineSpacing();
    ascent_ = fm_.ascent();
    pad_ = fm_.averageCharWidth() * 0.5;
    padV_ = lineH_ * 0.15;
    // The pen follows the resolution: at 600 dpi it is 4 device pixels wide, and never thinner
    // than 1.
    penW_ = std::max<qreal>(1, device->logicalDpiY() / 150.0);
    for (int c = 32; c < 128; ++c)
        asciiAdvance_[c] = fm_.horizontalAdvance(QChar(c));

    // Dates, sizes and the column headers never wrap: the date and size
    // columns take their widest cell, the name column the rest of the page.
    // A hair of slack keeps a cell that fits exactly from wrapping through
    // rounding.
    const qreal slack = fm_.averageCharWidth() * 0.25;
    qreal widest[3] = {};
    for (int c = 0; c < 3; ++c)
        widest[c] = boldFm.horizontalAdvance(src_.captions.value(c)) + slack;
    for (const qint64 row : src_.rows) {
        for (int c = 1; c < 3; ++c)
            widest[c] = std::max(widest[c], cellWidth(row, c) + slack);
    }
    // With a widest date of 300 and a widest size of 80 (slack included) and pad 5, these give 310
    // and 90, and on a 1000-wide page the name column gets 600.
    qreal colW[3] = {0, widest[1] + 2 * pad_, widest[2] + 2 * pad_};
    colW[0] = pageW_ - colW[1] - colW[2];
    // On a page too narrow for that, the name keeps a quarter of the width
    // (at least its header) and the other two share the rest; they wrap then.
    const qreal nameMin = std::min(pageW_, std::max(pageW_ / 4, widest[0] + 2 * pad_));
    // For example, a 1000-wide page with date and size columns of 300 and 500 leaves the name only
    // 200; with nameMin 250, the other two are scaled by 750/800 to 281.25 and 468.75.
    const bool squeezed = colW[0] < nameMin;
    if (squeezed) {
        const qreal rest = pageW_ - nameMin;
        const qreal share = rest / (colW[1] + colW[2]);
        colW[1] *= share;
        colW[2] *= share;
        colW[0] = nameMin;
    }
    colX_[0] = 0;
    for (int c = 0; c < 3; ++c)
        colX_[c + 1] = colX_[c] + colW[c];
    // The last edge is set to the page width directly, so rounding in the sums leaves no gap or
    // overhang at the right.
    colX_[3] = pageW_;

    // The page header may wrap in bold across the full width, and half a line of space follows it.
    headerH_ = linesFor(header_, pageW_, boldFont_) * boldFm.lineSpacing() + lineH_ * 0.5;
    int captionLines = 1;
    for (int c = 0; c < 3; ++c)
        captionLines =
            std::max(captionLines, linesFor(src_.captions.value(c),
                                            colX_[c + 1] - colX_[c] - 2 * pad_, boldFont_));
    captionH_ = captionLines * boldFm.lineSpacing() + 2 * padV_;
    footerH_ = lineH_ * 1.5;

    // Only names wrap (and, on a squeezed page, the others too).
    const int wrapping = squeezed ? 3 : 1;
    rowLines_.assign(src_.rows.size(), 1);
    for (std::size_t i = 0; i < src_.rows.size(); ++i) {
        int lines = 1;
        // Each cell is measured against its column width less the padding on both sides, the same
        // box drawText gets later.
        for (int c = 0; c < wrapping; ++c)
            lines = std::max(lines, cellLines(src_.rows[i], c, colX_[c + 1] - colX_[c] - 2 * pad_));
        rowLines_[i] = std::uint16_t(lines);
    }

    pageStarts_.assign(1, 0);
    const qreal room = pageH_ - headerH_ - captionH_ - footerH_;
    qreal used = 0;
    for (std::size_t i = 0; i < rowLines_.size(); ++i) {
        const qreal h = rowHeight(i);
        // A row moves to a new page only when the current page already holds something, so a row
        // taller than the whole room still lands on a page of its own rather than producing empty
        // pages.
        if (used > 0 && used + h > room) {
            pageStarts_.push_back(i);
            used = 0;
        }
        used += h;
    }
}

void ListPrinter::drawText(QPainter &painter, const QRectF &box, const QString &text, int lines,
                           const QFont &font, Qt::Alignment align)
{
    // A single line in the regular font is drawn straight at its baseline, right-aligned through
    // the table width. Wrapped cells and all bold text go through a QTextLayout, with lines
    // stacked by their own heights.
    if (lines == 1 && &font == &font_) {
        const qreal x = align & Qt::AlignRight ? box.right() - textWidth(text) : box.left();
        painter.drawText(QPointF(x, box.top() + ascent_), text);
        return;
    }
    QTextLayout layout(text, font, device_);
    layout.setTextOption(wrapOption(align));
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.draw(&painter, box.topLeft());
}

void ListPrinter::PaintPage(QPainter &painter, int page)
{
    painter.save();
    painter.setPen(QPen(Qt::black, penW_));
    painter.setFont(boldFont_);
    // The header spans the whole page; it is bold, so it always takes the layout path and may
    // wrap.
    drawText(painter, QRectF(0, 0, pageW_, headerH_), header_, 0, boldFont_);

    qreal y = headerH_;
    painter.fillRect(QRectF(0, y, pageW_, captionH_), QColor(224, 224, 224));
    for (int c = 0; c < 3; ++c)
        drawText(painter,
                 QRectF(colX_[c] + pad_, y + padV_, colX_[c + 1] - colX_[c] - 2 * pad_, captionH_),
                 src_.captions.value(c), 0, boldFont_, columnAlignment(c));
    y += captionH_;
    painter.drawLine(QPointF(0, y), QPointF(pageW_, y));

    painter.setFont(font_);
    // at() rejects a page outside the laid-out range. A page's rows run up to the next page's
    // start, or to the end of the list on the last page.
    const std::size_t first = pageStarts_.at(std::size_t(page));
    const std::size_t end = std::size_t(page) + 1 < pageStarts_.size()
                                ? pageStarts_[std::size_t(page) + 1]
                                : rowLines_.size();
    // i counts from the start of the list, not of the page, so the stripes carry on unbroken from
    // one page to the next.
    for (std::size_t i = first; i < end; ++i) {
        const qreal h = rowHeight(i);
        // The first row white, the second yellow, ... as the grid draws them.
        if (src_.alternating && i % 2 == 1)
            painter.fillRect(QRectF(0, y, pageW_, h), EvenRowColor());
        for (int c = 0; c < 3; ++c)
            drawText(painter,
                     QRectF(colX_[c] + pad_, y + padV_, colX_[c + 1] - colX_[c] - 2 * pad_, h),
                     cellText(src_.rows[i], c), rowLines_[i], font_, columnAlignment(c));
        y += h;
        if (src_.dividers)
            painter.drawLine(QPointF(0, y), QPointF(pageW_, y));
    }

    // The footer uses the regular font set above and sits at the bottom of the footer band.
    painter.drawText(QRectF(0, pageH_ - footerH_, pageW_, footerH_),
                     Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Page: %1").arg(page + 1));
    painter.restore();
}

bool ListPrinter::Print(QPagedPaintDevice *device)
{
    // Layout binds the printer to this device, so each Print lays the pages out afresh.
    Layout(device);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    for (int page = 0; page < PageCount(); ++page) {
        // Every page after the first needs a new page from the device, and a refusal stops
        // printing.
        if (page > 0 && !device->newPage())
            return false;
        PaintPage(painter, page);
    }
    return painter.end();
}
