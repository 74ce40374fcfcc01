// The list and the tree under any theme: text on the fixed pale yellow rows
// reads in a dark palette (measured on the drawn pixels), and the folder mark
// never looks like the tree's selection.

#include "filelist/FileGrid.h"
#include "filelist/FileRowStore.h"
#include "filelist/TextContrast.h"
#include "output/StoreFixture.h"
#include "tree/DirTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(50, 50, 52));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return p;
}

// A palette whose highlight is the pale yellow itself, with dark text.
QPalette yellowHighlightPalette()
{
    QPalette p = lightPalette();
    p.setColor(QPalette::Highlight, QColor(254, 255, 193));
    p.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    return p;
}

// The colour in `rect` of the image that differs most from `background`:
// the text's own colour, where anti-aliasing leaves it whole.
QColor strongestInk(const QImage &img, const QRect &rect, const QColor &background)
{
    QColor best = background;
    double bestRatio = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const double r = ContrastRatio(c, background);
            if (r > bestRatio) {
                bestRatio = r;
                best = c;
            }
        }
    }
    return best;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    void cleanup() { QApplication::setPalette(lightPalette()); }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(254, 255, 193) << QColor(254, 255, 193) << 1.0;
        QTest::newRow("light text on pale yellow")
            << QColor(235, 235, 235) << QColor(254, 255, 193) << 1.1517;
        QTest::newRow("black on pale yellow")
            << QColor(Qt::black) << QColor(254, 255, 193) << 20.2882;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.001,
                 qPrintable(QString::number(ContrastRatio(a, b))));
        QVERIFY(qAbs(ContrastRatio(b, a) - ratio) < 0.001);
    }

    // The pale yellow rows and the plain rows both read, in a light and in a
    // dark palette, measured on the grid as drawn.
    void yellowRowsReadInEveryPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
    }
    void yellowRowsReadInEveryPalette()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        FileRowStore store;
        testfixture::fill(
            store,
            {{"", "WWWWWWWWWWWWWWWW.txt", 4096, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))},
             {"", "MMMMMMMMMMMMMMMM.txt", 8192, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))},
             {"", "XXXXXXXXXXXXXXXX.txt", 1024, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))}});
        FileGrid grid;
        grid.SetStore(&store);
        grid.Rebind();
        grid.resize(600, 200);
        grid.AutoSizeColumns();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QImage img = grid.viewport()->grab().toImage();
        const QColor yellow = FileGrid::AlternateRowColor();
        int yellowRows = 0;
        for (int row = 0; row < 3; ++row) {
            const QRect cell = grid.visualRect(grid.model()->index(row, 0)).adjusted(2, 2, -2, -2);
            // The row's own background: a pixel at the cell's left margin.
            const QColor bg = img.pixelColor(cell.left(), cell.center().y());
            const QColor ink = strongestInk(img, cell, bg);
            const double ratio = ContrastRatio(ink, bg);
            QVERIFY2(ratio >= kReadableContrast,
                     qPrintable(QStringLiteral("row %1: %2 on %3, ratio %4")
                                    .arg(row)
                                    .arg(ink.name(), bg.name())
                                    .arg(ratio)));
            if (bg == yellow)
                ++yellowRows;
        }
        QCOMPARE(yellowRows, 1); // the second row is the yellow one
    }

    // The mark of the listed folder and the tree's selection look different,
    // whichever node carries which, in every palette.
    void markDiffersFromSelection_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("treeFocused");
        for (const bool focused : {true, false}) {
            const char *where = focused ? "tree focused" : "focus elsewhere";
            QTest::addRow("light, %s", where) << lightPalette() << focused;
            QTest::addRow("dark, %s", where) << darkPalette() << focused;
            QTest::addRow("yellow highlight, %s", where) << yellowHighlightPalette() << focused;
        }
    }
    void markDiffersFromSelection()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, treeFocused);
        QApplication::setPalette(palette);
        // The tree beside a text box, as in the window, where the focus is
        // mostly in the list or the pattern box.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *tree_ = new DirTree;
        auto *other = new QLineEdit;
        layout->addWidget(tree_);
        layout->addWidget(other);
        DirTree &tree = *tree_;
        tree.Add(QString(), DirTree::tvwFirst, QStringLiteral("/data/"), QStringLiteral("data"),
                 QStringLiteral("Fixed"));
        tree.Add(QString(), DirTree::tvwFirst, QStringLiteral("/dat2/"), QStringLiteral("data"),
                 QStringLiteral("Fixed"));
        window.resize(300, 260);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (treeFocused)
            tree.setFocus();
        else
            other->setFocus();
        QTreeWidgetItem *a = tree.Node(QStringLiteral("/data/"));
        QTreeWidgetItem *b = tree.Node(QStringLiteral("/dat2/"));
        const QRect rowA = tree.visualItemRect(a);
        const QRect rowB = tree.visualItemRect(b);
        // Both nodes show the same text and picture: only the look differs.
        // The text part of a row: the picture may be tinted when selected, which
        // is too faint to tell the two apart.
        const int textLeft = tree.iconSize().width() > 0 ? tree.iconSize().width() + 8 : 24;
        auto rowImage = [&](const QRect &r) {
            return tree.viewport()->grab(r.adjusted(textLeft, 0, 0, 0)).toImage();
        };

        tree.SetDropHighlight(a);
        tree.setCurrentItem(b);
        const QImage markedA = rowImage(rowA);
        const QImage selectedB = rowImage(rowB);
        tree.SetDropHighlight(b);
        tree.setCurrentItem(a);
        const QImage selectedA = rowImage(rowA);
        const QImage markedB = rowImage(rowB);
        QVERIFY(markedA != selectedA);
        QVERIFY(markedB != selectedB);
        // And the mark differs from a plain node.
        tree.setCurrentItem(nullptr);
        tree.clearSelection();
        tree.SetDropHighlight(b);
        QVERIFY(rowImage(rowA) != markedA);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
