// The window's geometry as a pure function, the splitter's rounding, and the
// window behaviour built on them.

#include "app/Layout.h"
#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "app/frmLystrand.h"
#include "platform/MousePointer.h"
#include "support/TestSupport.h"

#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

// The first three data-driven pairs test pure functions; the other slots build a real frmLystrand
// or feed ShowStatus a recorder.
class TestLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void geometry_data();
    void geometry();
    void splitFromDrag_data();
    void splitFromDrag();
    void alphaFromSlider_data();
    void alphaFromSlider();
    void minimumWindowSize();
    void dragMovesSplitWithLeftButtonOnly();
    void minimisedCaptionRule();
};

void TestLayout::geometry_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("clamped");
    // Each rect is in twips: left, top, width, height.
    QTest::addColumn<QList<double>>("tree"); // left, top, width, height
    QTest::addColumn<QList<double>>("grid");
    QTest::addColumn<QList<double>>("frame1");

    // Design size, split in the middle.
    QTest::newRow("p=50") << 9120.0 << 6300.0 << 50 << 50 << QList<double>{75, 1035, 4335, 4860}
                          << QList<double>{4635, 1035, 4410, 4860}
                          << QList<double>{4485, 960, 75, 4860};
    // Frame1.left is W*p/100 - 75, so with W=9120 and p held at 10 it is 912 - 75 = 837. The tree
    // ends 150 before that, giving 837 - 75 - 75 = 687 wide. The grid starts 150 after it at 987
    // and runs to W - 75, giving 8058 wide. Every height is H - 1440.
    QTest::newRow("p below 10 clamps")
        << 9120.0 << 6300.0 << 5 << 10 << QList<double>{75, 1035, 687, 4860}
        << QList<double>{987, 1035, 8058, 4860} << QList<double>{837, 960, 75, 4860};
    QTest::newRow("p above 90 clamps")
        << 9120.0 << 6300.0 << 95 << 90 << QList<double>{75, 1035, 7983, 4860}
        << QList<double>{8283, 1035, 762, 4860} << QList<double>{8133, 960, 75, 4860};
    // The same rules at a larger size: 14400*30/100 - 75 = 4245 for Frame1, and 9000 - 1440 = 7560
    // for the heights.
    QTest::newRow("larger window")
        << 14400.0 << 9000.0 << 30 << 30 << QList<double>{75, 1035, 4095, 7560}
        << QList<double>{4395, 1035, 9930, 7560} << QList<double>{4245, 960, 75, 7560};
}

void TestLayout::geometry()
{
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(int, p);
    QFETCH(int, clamped);
    QFETCH(QList<double>, tree);
    QFETCH(QList<double>, grid);
    QFETCH(QList<double>, frame1);

    LayoutInput in;
    in.innerWidth = W;
    in.innerHeight = H;
    in.splitPos = p;
    const LayoutResult r = ComputeLayout(in);
    QCOMPARE(r.splitPos, clamped);
    auto check = [](const TwipRect &t, const QList<double> &want) {
        QCOMPARE(t.left, want[0]);
        QCOMPARE(t.top, want[1]);
        QCOMPARE(t.width, want[2]);
        QCOMPARE(t.height, want[3]);
    };
    check(r.TreeViewDirs, tree);
    check(r.FileGrid, grid);
    check(r.Frame1, frame1);
    // Gaps: tree | 75 | bar | 75 | grid, and a 75-twip margin on the right.
    QCOMPARE(r.FileGrid.left - r.TreeViewDirs.right(), 225.0);
    QCOMPARE(W - r.FileGrid.right(), 75.0);

    // The other controls are placed only at the design size and middle split; fraShow.left of
    // 4597.5 shows that half twips are kept, not rounded.
    if (p == 50) {
        QCOMPARE(r.chkAllwOT.left, 75.0);
        QCOMPARE(r.chkAllwOT.top, 675.0);
        QCOMPARE(r.slTransp.left, 1410.0);
        QCOMPARE(r.slTransp.width, 3075.0);
        QCOMPARE(r.Toolbar2.left, 6615.0);
        QCOMPARE(r.Toolbar2.top, 0.0);
        QCOMPARE(r.fraShow.left, 4597.5);
        QCOMPARE(r.fraShow.top, 45.0);
        QCOMPARE(r.chkSubDirs.left, 6690.0);
        QCOMPARE(r.chkSubDirs.top, 735.0);
    }
}

void TestLayout::splitFromDrag_data()
{
    QTest::addColumn<double>("frameLeft");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("W");
    QTest::addColumn<int>("split");
    // (left + x - 75) / (W - 225) * 100 with W - 225 = 200
    QTest::newRow("50.5 rounds to even 50") << 100.0 << 76.0 << 425.0 << 50;
    QTest::newRow("51.5 rounds to even 52") << 100.0 << 78.0 << 425.0 << 52;
    QTest::newRow("50.25 rounds down") << 100.0 << 75.5 << 425.0 << 50;
    // (0 + 0 - 75)/8895*100 is about -0.84, which gives -1. SplitFromDrag does not clamp at 10;
    // that hold is checked in the drag test.
    QTest::newRow("far left gives below 10") << 0.0 << 0.0 << 9120.0 << -1;
    // (4485 + 30 - 75)/8895*100 is about 49.92, which gives 50, the split the design layout was
    // built from.
    QTest::newRow("design middle") << 4485.0 << 30.0 << 9120.0 << 50;
}

void TestLayout::splitFromDrag()
{
    QFETCH(double, frameLeft);
    QFETCH(double, x);
    QFETCH(double, W);
    QFETCH(int, split);
    QCOMPARE(SplitFromDrag(frameLeft, x, W), split);
}

void TestLayout::alphaFromSlider_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("alpha");
    // The rows fit value*255/100 rounded half to even: 50 gives 127.5, so 128; 10 gives 25.5, so
    // 26.
    QTest::newRow("100 opaque") << 100 << 255;
    QTest::newRow("50 halves to even") << 50 << 128;
    QTest::newRow("10 halves to even") << 10 << 26;
    QTest::newRow("0 transparent") << 0 << 0;
}

void TestLayout::alphaFromSlider()
{
    QFETCH(int, value);
    QFETCH(int, alpha);
    QCOMPARE(AlphaFromSlider(value), alpha);
}

void TestLayout::minimumWindowSize()
{
    // Declared before the window, so it is destroyed after it; locals are destroyed in reverse
    // order.
    testsupport::TempXdg xdg;
    ProgramState st;
    frmLystrand f(st);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Asks for far less than the minimum. The checks allow one pixel's worth of twips below
    // kMinOuter* for rounding.
    f.resize(200, 150);
    QCoreApplication::processEvents();
    const QSize outer = f.frameGeometry().size();
    QVERIFY2(outer.width() * f.TwipsPerPixelX() >= kMinOuterWidthTwips - f.TwipsPerPixelX(),
             qPrintable(QString::number(outer.width())));
    QVERIFY(outer.height() * f.TwipsPerPixelY() >= kMinOuterHeightTwips - f.TwipsPerPixelY());
}

void TestLayout::dragMovesSplitWithLeftButtonOnly()
{
    testsupport::TempXdg xdg;
    ProgramState st;
    frmLystrand f(st);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(st.iSplitPos, 50);

    // Sends a move straight to Frame1 with the given buttons held. x is local to Frame1, so a
    // negative x points toward the tree.
    auto move = [&](Qt::MouseButtons buttons, int x) {
        const QPointF local(x, 5);
        QMouseEvent ev(QEvent::MouseMove, local, f.Frame1->mapToGlobal(local), Qt::NoButton,
                       buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(f.Frame1, &ev);
    };
    const int barX = f.Frame1->x();
    // Right alone, and left with right, leave the split unchanged but still show the sizing
    // pointer; only the left button alone drags.
    move(Qt::RightButton, -barX / 2);
    QCOMPARE(st.iSplitPos, 50);
    QCOMPARE(platform::CurrentPointer(), platform::Pointer::SizeWestEast);
    move(Qt::LeftButton | Qt::RightButton, -barX / 2);
    QCOMPARE(st.iSplitPos, 50);

    move(Qt::LeftButton, -barX / 2);
    // Half the bar's offset to the left lands near a quarter of the width, hence the loose range.
    QVERIFY2(st.iSplitPos < 35 && st.iSplitPos >= 10, qPrintable(QString::number(st.iSplitPos)));
    QVERIFY(f.Frame1->x() < barX);
    // Far to the left: held at 10.
    move(Qt::LeftButton, -5000);
    // -5000 pixels is far past the window's left edge, yet the split stays at 10 even though
    // SplitFromDrag can return less; +5000 holds it at 90.
    QCOMPARE(st.iSplitPos, 10);
    move(Qt::LeftButton, 5000);
    QCOMPARE(st.iSplitPos, 90);

    // Moving over the window itself ends the sizing arrow.
    QMouseEvent over(QEvent::MouseMove, QPointF(2, f.height() / 2), f.mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is sent to the window, not to Frame1, and that resets the pointer to Default.
    QCoreApplication::sendEvent(&f, &over);
    QCOMPARE(platform::CurrentPointer(), platform::Pointer::Default);
}

namespace {
// Keeps what ShowStatus writes, so the caption rule can be checked without a window.
struct RecordingStatus : StatusOutput
{
    QString caption, bar;
    void SetCaption(const QString &t) override { caption = t; }
    void SetStatusBarText(const QString &t) override { bar = t; }
};
} // namespace

void TestLayout::minimisedCaptionRule()
{
    ProgramState st;
    st.strStatus = QStringLiteral("/tmp/*.* (3 Rows/1.0 KB)");
    RecordingStatus out;
    out.bar = QStringLiteral("old");
    // 1 is the state the real window sets when minimised (see below). The status goes to the
    // caption, and the bar keeps its old text.
    st.iWindowState = 1;
    ShowStatus(st, out);
    QCOMPARE(out.caption, st.strStatus);
    QCOMPARE(out.bar, QStringLiteral("old"));
    st.iWindowState = 0;
    ShowStatus(st, out);
    QCOMPARE(out.caption, QStringLiteral("Lystrand@Korvenix"));
    QCOMPARE(out.bar, st.strStatus);

    // Progress while minimised leaves the caption rule's normal caption alone
    // when not minimised.
    out.caption = QStringLiteral("x");
    st.strStatus = QStringLiteral("7 Rows - Press [Esc] to stop searching...");
    // With iWindowState 0 the progress text goes only to the bar.
    ShowStatusProgress(st, out);
    QCOMPARE(out.caption, QStringLiteral("x"));
    QCOMPARE(out.bar, st.strStatus);

    // The real window: a resize while minimised puts the status into the caption.
    testsupport::TempXdg xdg;
    // A second state, so the window starts from defaults that the checks above have not touched.
    ProgramState st2;
    frmLystrand f(st2);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    st2.strStatus = QStringLiteral("status while minimised");
    f.setWindowState(Qt::WindowMinimized);
    // Delivers the state change, so the window updates iWindowState and its title before the
    // comparisons.
    QCoreApplication::processEvents();
    QCOMPARE(st2.iWindowState, 1);
    QCOMPARE(f.windowTitle(), st2.strStatus);
    f.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    QCOMPARE(st2.iWindowState, 0);
    QCOMPARE(f.windowTitle(), QStringLiteral("Lystrand@Korvenix"));
    QCOMPARE(f.StatusBarText(), st2.strStatus);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
