// The option row under real fonts and scales: at 8 to 14 points, and with a
// scale factor of 2, no two controls of the window's top overlap, none is
// narrower than its text needs, and the "show" frame's caption lies inside
// the window.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "tree/DirTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QToolBar>
#include <QtTest>

namespace {

struct Placed
{
    QString name;
    QRect rect; // in the window's coordinates
};

QList<Placed> topControls(frmLystrand &f)
{
    QList<Placed> all;
    auto add = [&](const QString &name, QWidget *w) {
        all.append({name, QRect(w->mapTo(&f, QPoint(0, 0)), w->size())});
    };
    for (QAction *a : f.Toolbar1->actions()) {
        QWidget *w = f.Toolbar1->widgetForAction(a);
        if (w && w->isVisible() && !a->data().toString().isEmpty())
            add(QStringLiteral("Toolbar1/") + a->data().toString(), w);
    }
    add(QStringLiteral("Toolbar2"), f.Toolbar2);
    add(QStringLiteral("chkAllwOT"), f.chkAllwOT);
    add(QStringLiteral("slTransp"), f.slTransp);
    add(QStringLiteral("fraShow"), f.fraShow);
    add(QStringLiteral("chkSubDirs"), f.chkSubDirs);
    add(QStringLiteral("TreeViewDirs"), f.TreeViewDirs);
    add(QStringLiteral("Frame1"), f.Frame1);
    add(QStringLiteral("FileGrid"), f.FileGrid);
    return all;
}

} // namespace

class TestOptionRow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QApplication::setFont(QFont()); }

    void noOverlapAtEveryFont_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("widthPx"); // 0: the design's size
        for (int pt = 8; pt <= 14; ++pt) {
            QTest::addRow("%d pt", pt) << pt << 0;
            QTest::addRow("%d pt, wide window", pt) << pt << 1200;
        }
    }

    void noOverlapAtEveryFont()
    {
        QFETCH(int, points);
        QFETCH(int, widthPx);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(points);
        QApplication::setFont(font);
        ProgramState st;
        frmLystrand f(st);
        if (widthPx > 0)
            f.resize(widthPx, f.height());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.Form_Resize();

        const QList<Placed> placed = topControls(f);
        QStringList faults;
        const QRect window = f.rect();
        for (int i = 0; i < placed.size(); ++i) {
            if (!window.contains(placed[i].rect))
                faults << placed[i].name + QStringLiteral(" leaves the window");
            for (int j = i + 1; j < placed.size(); ++j) {
                if (placed[i].rect.intersects(placed[j].rect))
                    faults << placed[i].name + QStringLiteral(" overlaps ") + placed[j].name;
            }
        }
        // Texts are not cut: each box at least as wide as its text needs.
        for (QWidget *w :
             {static_cast<QWidget *>(f.chkAllwOT), static_cast<QWidget *>(f.chkSubDirs),
              static_cast<QWidget *>(f.chkShowDirs), static_cast<QWidget *>(f.chkShowFiles)}) {
            if (w->width() < w->sizeHint().width() || w->height() < w->sizeHint().height())
                faults << w->objectName() + static_cast<QAbstractButton *>(w)->text() +
                              QStringLiteral(" is cut");
        }
        if (f.fraShow->height() < f.fraShow->minimumSizeHint().height() ||
            f.fraShow->width() < f.fraShow->minimumSizeHint().width())
            faults << QStringLiteral("the show frame is cut");
        if (f.txtPattern->height() < f.txtPattern->minimumSizeHint().height())
            faults << QStringLiteral("the pattern box is cut");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(f.fraShow->y() >= 0);
    }

    // Where everything fits, the design's positions hold: the frame starts
    // 37.5 twips after the middle, the tree 75 twips from the left edge.
    void designPositionsWhereTheyFit()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(8);
        QApplication::setFont(font);
        ProgramState st;
        frmLystrand f(st);
        f.resize(1200, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.Form_Resize();
        const double tx = f.TwipsPerPixelX();
        QCOMPARE(f.fraShow->x(), int(std::lround((f.width() * tx / 2 + 37.5) / tx)));
        QCOMPARE(f.TreeViewDirs->x(), int(std::lround(75 / tx)));
        QCOMPARE(f.chkSubDirs->x(), f.Toolbar2->x() + int(std::lround(75 / tx)));
    }

    // The same table at QT_SCALE_FACTOR 2, in a process of its own (the
    // factor is read when the application starts).
    void scaleFactorTwo()
    {
        if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"2")
            QSKIP("this is the scaled run");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("noOverlapAtEveryFont")});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 out.constData());
        QVERIFY2(out.contains("Totals: 16 passed, 0 failed"), out.constData());
    }
};

QTEST_MAIN(TestOptionRow)
#include "tst_optionrow.moc"
