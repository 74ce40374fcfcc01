/*
 * Checks the frmInfo window: its caption, label texts and tooltips, its fixed size and centring,
 * the link's colour change on hover, closing on Escape, and what a left click on the link or logo
 * starts. initTestCase builds one private settings home for the whole run. Outside a child run, or
 * when LYSTRAND_WITH_BROWSER is set, it also installs a recording handler for http links and keeps
 * that handler's record path in record_. clickOpensBrowser counts the starts in that record.
 * noBrowser and browserCannotStart call OpenWebPage directly and compare the message boxes raised;
 * the parent only runs them through runSelfAsChild and expects 0.
 */
#include "app/frmInfo.h"
#include "output/RecordingHandler.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

class TestFrmInfo : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase, so every test in the run shares one
    // private home.
    testsupport::TempXdg *xdg_ = nullptr;
    // Empty when no handler was installed, which happens only in a child run; clickOpensBrowser
    // skips child runs, so it never reads an empty path.
    QString record_;

    // The colour the link label paints its text with; the hover test polls this because the change
    // follows later enter and leave events.
    static QColor linkColor(frmInfo &info)
    {
        return info.findChild<QLabel *>(QStringLiteral("Label2"))
            ->palette()
            .color(QPalette::WindowText);
    }

private Q_SLOTS:
    void initTestCase()
    {
        xdg_ = new testsupport::TempXdg;
        testhandler::isolateSystemApps(*xdg_);
        // A child gets a handler only when its parent passes LYSTRAND_WITH_BROWSER.
        // browserCannotStart's child therefore has one, while noBrowser's child gets none
        // installed here.
        if (!testhandler::isChild() || qEnvironmentVariableIsSet("LYSTRAND_WITH_BROWSER"))
            record_ = testhandler::installRecordingHandler(
                *xdg_, QStringLiteral("rec-browser"), {QStringLiteral("x-scheme-handler/http")},
                QStringLiteral("%u"));
    }

    void cleanupTestCase() { delete xdg_; }

    void windowAndTexts()
    {
        // A shown owner with a known geometry gives the centring check below a fixed point to
        // measure from.
        QWidget main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        frmInfo info(&main);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        QCOMPARE(info.windowTitle(), QStringLiteral("Ver.%1.%2.%3 (Freeware)")
                                         .arg(LYSTRAND_VERSION_MAJOR)
                                         .arg(LYSTRAND_VERSION_MINOR)
                                         .arg(LYSTRAND_VERSION_PATCH));
        auto *link = info.findChild<QLabel *>(QStringLiteral("Label2"));
        QCOMPARE(link->text(), QStringLiteral("\"http://www.korvenix.example\""));
        QCOMPARE(link->toolTip(), QStringLiteral("Click to browse"));
        QCOMPARE(info.findChild<QLabel *>(QStringLiteral("Image1"))->toolTip(),
                 QStringLiteral("Click to browse Korvenix homepage"));
        QVERIFY(!info.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // Fixed size, at least as laid out, with room for every text.
        QCOMPARE(info.minimumSize(), info.maximumSize());
        // 2985 twips at 1440 twips per inch, converted with the screen DPI. At 96 DPI that is
        // 2985*96/1440 = 199 in integer division, and the -1 allows for rounding.
        QVERIFY(info.width() >= 2985 * info.logicalDpiX() / 1440 - 1);
        for (QLabel *label : info.findChildren<QLabel *>())
            QVERIFY2(label->width() >= label->sizeHint().width() &&
                         label->height() >= label->sizeHint().height(),
                     qPrintable(label->objectName()));
        // Centred over its owner.
        QVERIFY((info.frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <=
                40);
        // A frmInfo made with only its owner is a normal window; passing true as the second
        // argument adds the stay-on-top flag, as checked next.
        QVERIFY(!info.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        frmInfo onTop(&main, true);
        QVERIFY(onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void linkColours()
    {
        frmInfo info(nullptr);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        auto *link = info.findChild<QLabel *>(QStringLiteral("Label2"));
        auto *frame = info.findChild<QWidget *>(QStringLiteral("Frame1"));
        QCOMPARE(linkColor(info), QColor(Qt::blue));
        // Hovering turns the link red, and moving to a point inside Frame1 turns it blue again;
        // QTRY_ waits for the events that carry the change.
        QTest::mouseMove(link, link->rect().center());
        QTRY_COMPARE(linkColor(info), QColor(Qt::red));
        QTest::mouseMove(frame, QPoint(2, 2));
        QTRY_COMPARE(linkColor(info), QColor(Qt::blue));
    }

    void escCloses()
    {
        frmInfo info(nullptr);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        QTest::keyClick(&info, Qt::Key_Escape);
        QTRY_VERIFY(!info.isVisible());
    }

    void clickOpensBrowser()
    {
        if (testhandler::isChild())
            QSKIP("needs the browser handler");
        frmInfo info(nullptr);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        testsupport::MsgBoxRecorder boxes;
        auto *link = info.findChild<QLabel *>(QStringLiteral("Label2"));
        auto *logo = info.findChild<QLabel *>(QStringLiteral("Image1"));
        // Only the left button clicks: a right or middle click opens nothing.
        for (QLabel *target : {link, logo})
            for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
                QTest::mouseClick(target, button);
        // The right and middle clicks were sent first, so a count of exactly 1 here, and 2 after
        // the wait below, shows they started nothing.
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_COMPARE(testhandler::recordedStarts(record_).size(), 1);
        QTest::mouseClick(logo, Qt::LeftButton);
        QTRY_COMPARE(testhandler::recordedStarts(record_).size(), 2);
        // Starts that the other buttons might have made have arrived by now too.
        QTest::qWait(500);
        QCOMPARE(testhandler::recordedStarts(record_).size(), 2);
        // The label shows the address in quotes, but the handler is started with the address
        // alone.
        QCOMPARE(testhandler::recordedStarts(record_).first(),
                 QStringList{QStringLiteral("http://www.korvenix.example")});
        // With a handler present, no message box may appear.
        QVERIFY(boxes.calls.isEmpty());
        // Nothing is left behind in the program's folder.
        QVERIFY(QDir(QCoreApplication::applicationDirPath())
                    .entryList({QStringLiteral("*temphtm*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    void noBrowser()
    {
        if (!testhandler::isChild()) {
            // The parent passes no extra environment, so the child installs no handler; only the
            // child, where isChild() is true, reaches the checks below.
            QCOMPARE(testhandler::runSelfAsChild("noBrowser"), 0);
            return;
        }
        testsupport::MsgBoxRecorder boxes;
        OpenWebPage(nullptr, MakerWebAddress());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Could not find an internet browser")});
    }

    void browserCannotStart()
    {
        if (!testhandler::isChild()) {
            // The child gets a launcher path that cannot exist and LYSTRAND_WITH_BROWSER, so a
            // handler is installed yet cannot be run; the expected box is the can-not-open text
            // rather than the no-browser one.
            QCOMPARE(testhandler::runSelfAsChild("browserCannotStart",
                                                 {{"GIO_LAUNCH_DESKTOP", "/nonexistent/launcher"},
                                                  {"LYSTRAND_WITH_BROWSER", "1"}}),
                     0);
            return;
        }
        testsupport::MsgBoxRecorder boxes;
        OpenWebPage(nullptr, MakerWebAddress());
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Can not open 'http://www.korvenix.example'")});
    }
};

QTEST_MAIN(TestFrmInfo)
#include "tst_frminfo.moc"
