// The window's size, place and maximised state kept between runs in the
// program's registry key, with the real store in a private configuration
// folder and real windows.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "settings/RegistryApi.h"
#include "settings/SettingsLoad.h"
#include "settings/WindowGeometry.h"
#include "settings/clsRegistry.h"
#include "settings/modRegistry.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

// Builds a full value path by joining SettingsKey() and the name with a backslash;
// value("WinLeft") is SettingsKey() followed by "\WinLeft".
QString value(const char *name)
{
    return SettingsKey() + u'\\' + QLatin1String(name);
}

// Sorts the names, so comparing two snapshots does not depend on the order regEnum returns them
// in.
QStringList valueNames()
{
    clsRegistry r;
    r.Key(SettingsKey());
    QStringList names = r.regEnum();
    names.sort();
    return names;
}

// Writes all five placement values as text before a window is built; "max" is stored as given, for
// example "True". A failing QVERIFY records the failure and leaves only this helper.
void writeSaved(const QRect &r, const char *max)
{
    QVERIFY(RegWrite(value("WinLeft"), QString::number(r.x()), 1));
    QVERIFY(RegWrite(value("WinTop"), QString::number(r.y()), 1));
    QVERIFY(RegWrite(value("WinWidth"), QString::number(r.width()), 1));
    QVERIFY(RegWrite(value("WinHeight"), QString::number(r.height()), 1));
    QVERIFY(RegWrite(value("WinMax"), QString::fromLatin1(max), 1));
}

// First start: the design's inner size 9120 x 6300 twips, grown at most to
// the minimum outer size 9240 x 6500 twips where the platform adds no frame.
bool isDesignSize(const frmLystrand &f)
{
    // The inner size is rounded and the outer limit is rounded up. At 15 twips per pixel that
    // gives 608 x 420 and 616 x 434, so the width must lie in 608..616 and the height in 420..434.
    const QSize inner(int(std::lround(9120 / f.TwipsPerPixelX())),
                      int(std::lround(6300 / f.TwipsPerPixelY())));
    const QSize minOuter(int(std::ceil(9240 / f.TwipsPerPixelX())),
                         int(std::ceil(6500 / f.TwipsPerPixelY())));
    return f.width() >= inner.width() && f.height() >= inner.height() &&
           f.width() <= minOuter.width() && f.height() <= minOuter.height();
}

} // namespace

// Checks KeepOnScreen as a pure function on rectangles, then runs real windows through start, save
// and restore.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reg::CloseStore(); }

    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        const QRect primary(0, 0, 1280, 800);
        const QRect right(1280, 0, 1920, 1080);
        // The primary screen is 1280 x 800 at the origin, and the second screen starts at x 1280.
        QTest::newRow("on the screen: kept")
            << QRect(100, 80, 700, 500) << QList<QRect>{primary} << QRect(100, 80, 700, 500);
        QTest::newRow("on the second screen: kept")
            << QRect(1500, 200, 700, 500) << QList<QRect>{primary, right}
            << QRect(1500, 200, 700, 500);
        // Centring a 700 x 500 window on the primary gives x (1280 - 700) / 2 = 290 and y (800 -
        // 500) / 2 = 150.
        QTest::newRow("second screen gone: centred on the primary")
            << QRect(1500, 200, 700, 500) << QList<QRect>{primary} << QRect(290, 150, 700, 500);
        // The right edge is moved to 1280, so x = 1280 - 700 = 580; y is kept.
        QTest::newRow("partly off the right edge: pulled in")
            << QRect(1000, 100, 700, 500) << QList<QRect>{primary} << QRect(580, 100, 700, 500);
        QTest::newRow("above the top: caption brought back")
            << QRect(100, -200, 700, 500) << QList<QRect>{primary} << QRect(100, 0, 700, 500);
        QTest::newRow("larger than the screen: shrunk")
            << QRect(0, 0, 2000, 1500) << QList<QRect>{primary} << QRect(0, 0, 1280, 800);
        // Only 20 x 20 pixels (1260..1280 by 780..800) are on the screen, so the window is centred
        // rather than pulled in.
        QTest::newRow("only a sliver on screen: centred")
            << QRect(1260, 780, 700, 500) << QList<QRect>{primary} << QRect(290, 150, 700, 500);
    }

    void keepOnScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        QCOMPARE(KeepOnScreen(saved, screens), placed);
    }

    // First start: the design's inner size (9120 x 6300 twips), centred; on
    // exit the five values join the key and nothing else there changes.
    void firstStartAndSave()
    {
        testsupport::TempXdg xdg;
        testsupport::MsgBoxRecorder boxes;
        QStringList before;
        {
            ProgramState st;
            frmLystrand f(st);
            QVERIFY(f.Form_Initialize());
            QVERIFY2(isDesignSize(f),
                     qPrintable(QStringLiteral("%1x%2").arg(f.width()).arg(f.height())));
            const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
            // Only the horizontal centre is compared, with a tolerance of 8 pixels.
            QVERIFY(qAbs(f.geometry().center().x() - avail.center().x()) <= 8);
            // Snapshot taken after Form_Initialize wrote its defaults, but before any close has
            // saved placement values.
            before = valueNames();
            QVERIFY(!before.contains(QStringLiteral("WinLeft")));
            const QString ltrw = RegRead(value("LtRW")).toString();
            // The geometry is set just before the close, so the five saved values must be exactly
            // these numbers.
            f.setGeometry(120, 90, 640, 450);
            f.close();
            QCOMPARE(RegRead(value("LtRW")).toString(), ltrw);
            QCOMPARE(RegRead(value("WinLeft")).toString(), QStringLiteral("120"));
            QCOMPARE(RegRead(value("WinTop")).toString(), QStringLiteral("90"));
            QCOMPARE(RegRead(value("WinWidth")).toString(), QStringLiteral("640"));
            QCOMPARE(RegRead(value("WinHeight")).toString(), QStringLiteral("450"));
            QCOMPARE(RegRead(value("WinMax")).toString(), QStringLiteral("False"));
        }
        QStringList after = valueNames();
        // removeOne fails if a name is missing. Once all five are removed, the rest must equal the
        // earlier snapshot: no other value was added or dropped.
        for (const char *n : {"WinHeight", "WinLeft", "WinMax", "WinTop", "WinWidth"})
            QVERIFY(after.removeOne(QString::fromLatin1(n)));
        QCOMPARE(after, before);
        QVERIFY(boxes.calls.isEmpty());
    }

    // A saved place and size come back; a maximised window comes back
    // maximised and keeps its normal place for later.
    void restore_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << QRect(40, 30, 700, 480) << false;
        QTest::newRow("maximised") << QRect(60, 50, 680, 460) << true;
    }

    void restore()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, maximised);
        testsupport::TempXdg xdg;
        // Written before the window exists, so Form_Initialize reads them on start-up.
        writeSaved(saved, maximised ? "True" : "False");
        ProgramState st;
        frmLystrand f(st);
        QVERIFY(f.Form_Initialize());
        QCOMPARE(f.isMaximized(), maximised);
        // Even when maximised, normalGeometry keeps the saved rectangle, so leaving the maximised
        // state restores it.
        QCOMPARE(f.normalGeometry(), saved);
        if (!maximised)
            QCOMPARE(f.geometry(), saved);
        f.close();
        // The close writes back the normal rectangle and the maximised flag, not the maximised
        // size.
        QCOMPARE(RegRead(value("WinLeft")).toString(), QString::number(saved.x()));
        QCOMPARE(RegRead(value("WinWidth")).toString(), QString::number(saved.width()));
        QCOMPARE(RegRead(value("WinMax")).toString(),
                 maximised ? QStringLiteral("True") : QStringLiteral("False"));
    }

    // Values edited by hand or from a screen that is gone: the window stays
    // usable on the screen that exists.
    void badOrForeignValues()
    {
        testsupport::TempXdg xdg;
        // A place far outside any screen must still leave the whole window inside the primary
        // screen's available area.
        writeSaved(QRect(5000, 4000, 700, 480), "False");
        {
            ProgramState st;
            frmLystrand f(st);
            QVERIFY(f.Form_Initialize());
            const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
            QVERIFY2(avail.contains(f.geometry()),
                     qPrintable(QStringLiteral("%1,%2").arg(f.x()).arg(f.y())));
        }
        reg::CloseStore();
        // A WinWidth that is not a number makes Form_Initialize fall back to the design size.
        QVERIFY(RegWrite(value("WinWidth"), QStringLiteral("wide"), 1));
        ProgramState st;
        frmLystrand f(st);
        QVERIFY(f.Form_Initialize());
        QVERIFY2(isDesignSize(f),
                 qPrintable(QStringLiteral("%1x%2").arg(f.width()).arg(f.height())));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
