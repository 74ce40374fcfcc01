/*
 * Drives the main window's keyboard handling: the Escape status suffix and the flags it sets,
 * Enter in the pattern box, F6 column fitting, and a grid key starting exactly one refresh. Each
 * test builds a ListWindow and usually lists the temporary folder holding a.txt and b.log. Keys
 * are sent either as codes through Form_KeyDown or as QTest clicks on the widget that really holds
 * the focus. RefreshCounter counts refreshes through the platform yield hook, and cleanup clears
 * that hook after every test. main sets the locale before QApplication is made, so the size text
 * in the summary stays stable.
 */
#include "app/Keyboard.h"
#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "filelist/ListRefresh.h"
#include "platform/EventYield.h"
#include "support/ListWindow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Esc appends this exact text to strStatus, and the tests compare against the status plus it.
const QString kSuffix = QStringLiteral(" (directory tree will not be saved on exit)");

using Window = testsupport::ListWindow;

// The widget that gets the key when it goes to `preferred`: it must hold the
// focus, as for a key the user presses there.
QWidget *focusOn(QWidget *preferred)
{
    // setFocus is only a request, so the caller gets whatever actually holds the focus and checks
    // it, rather than assuming preferred.
    preferred->setFocus();
    return QApplication::focusWidget();
}

// Counts the refreshes that run: each one starts its scan on an emptied store.
struct RefreshCounter
{
    // Number of scans seen to start on an emptied store since this counter was made.
    int count = 0;
    explicit RefreshCounter(const ProgramState &st)
    {
        // Called on each yield. A refresh counts when the row bound is 0 and the previous bound
        // was anything else. last starts at -1, so a scan that begins empty still counts, and
        // repeated yields at 0 count only once. Example: bounds 0,0,1,2 give 1.
        platform::SetYieldHook([this, &st, last = qint64(-1)]() mutable {
            const qint64 rows = st.DBArr.UpperBound(1);
            if (rows == 0 && last != 0)
                ++count;
            last = rows;
        });
    }
    // Clears the hook so later yields do not touch this destroyed counter or its reference to st.
    ~RefreshCounter() { platform::SetYieldHook({}); }
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_; // a.txt, b.log
    QString folder() const { return dir_.path() + u'/'; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (const char *name : {"a.txt", "b.log"}) {
            QFile f(dir_.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("some text with a long enough line to widen a column\n");
        }
    }

    // Resets the yield hook after each test, so no hook set in one test carries into the next.
    void cleanup() { platform::SetYieldHook({}); }

    // Esc marks the tree as not to be saved, shown once; any other key takes it back.
    void escapeSuffix_data()
    {
        // Codes in the same numbering as vbKeyEscape and vbKeyF6, as Form_KeyDown takes them;
        // every row must be a key other than Escape.
        QTest::addColumn<int>("otherCode");
        QTest::newRow("arrow") << 40;
        QTest::newRow("Shift alone") << 16;
        QTest::newRow("letter") << int('A');
        QTest::newRow("F6") << vbKeyF6;
    }

    void escapeSuffix()
    {
        QFETCH(int, otherCode);
        Window w;
        w.st.strStatus = QStringLiteral("some status");
        w.f.Form_KeyDown(vbKeyEscape, 0);
        QCOMPARE(w.st.strStatus, "some status" + kSuffix);
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        QVERIFY(w.st.bNoTreeSave);
        // Esc also clears bGoOn, which the status text does not show.
        QVERIFY(!w.st.bGoOn);
        w.f.Form_KeyDown(vbKeyEscape, 1); // Shift does not matter
        QCOMPARE(w.st.strStatus, "some status" + kSuffix);
        w.f.Form_KeyDown(otherCode, 0);
        QCOMPARE(w.st.strStatus, QStringLiteral("some status"));
        QCOMPARE(w.f.StatusBarText(), w.st.strStatus);
        QVERIFY(!w.st.bNoTreeSave);
        // Once gone, another key leaves the text alone.
        w.f.Form_KeyDown(otherCode, 0);
        QCOMPARE(w.st.strStatus, QStringLiteral("some status"));
    }

    // The same through real key presses on the controls of the shown window.
    void escapeSuffixByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("widget");
        QTest::newRow("arrow in the grid") << int(Qt::Key_Down) << "grid";
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << "grid";
        QTest::newRow("letter in the pattern box") << int(Qt::Key_X) << "pattern";
    }

    void escapeSuffixByKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, widget);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(folder());
        // Each file holds 52 bytes, so 104 bytes in total; 104/1024 shows as 0.1 KB.
        const QString summary = folder() + "*.* (2 Rows/0.1 KB)";
        QCOMPARE(w.st.strStatus, summary);
        QWidget *target = focusOn(widget == u"grid" ? static_cast<QWidget *>(w.f.FileGrid)
                                                    : static_cast<QWidget *>(w.f.txtPattern));
        QVERIFY(target);
        // Escape twice: the suffix must still appear only once, not doubled.
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(w.st.strStatus, summary + kSuffix);
        QVERIFY(w.st.bNoTreeSave);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(w.st.strStatus, summary);
        QCOMPARE(w.f.StatusBarText(), summary);
        QVERIFY(!w.st.bNoTreeSave);
        // The control still gets its key.
        if (widget == u"pattern")
            QCOMPARE(w.f.txtPattern->text(), QStringLiteral("*.*x"));
    }

    void enterListsWithNewPattern()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(folder());
        // UpperBound(1) is the number of listed rows: a.txt and b.log.
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(2));
        QWidget *box = focusOn(w.f.txtPattern);
        QCOMPARE(box, static_cast<QWidget *>(w.f.txtPattern));
        w.f.txtPattern->selectAll();
        QTest::keyClicks(box, QStringLiteral("*.log"));
        // Typing alone lists nothing.
        QCOMPARE(w.st.DBArr.UpperBound(1), qint64(2));
        QTest::keyClick(box, Qt::Key_Return);
        // Only b.log matches; its 52 bytes show as 0.1 KB, with the singular Row.
        QCOMPARE(w.st.strStatus, folder() + "*.log (1 Row/0.1 KB)");
        QCOMPARE(w.st.DBArr.NameCell(1), QStringLiteral("b.log"));
    }

    void f6FitsColumns()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(folder());
        // The width the listing fitted itself; F6 must restore column 0 to exactly this.
        const int fitted = w.f.FileGrid->columnWidth(0);
        for (int c = 0; c < 3; ++c)
            w.f.FileGrid->setColumnWidth(c, 3);
        QTest::keyClick(focusOn(w.f.FileGrid), Qt::Key_F6);
        QCOMPARE(w.f.FileGrid->columnWidth(0), fitted);
        // Only column 0 is compared exactly; the other columns only have to grow past the 3 pixels
        // set above.
        for (int c = 1; c < 3; ++c)
            QVERIFY(w.f.FileGrid->columnWidth(c) > 3);
    }

    // A key pressed in the grid acts once, with or without Shift or Ctrl.
    void keyInGridActsOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    }

    void keyInGridActsOnce()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.list(folder());
        QWidget *grid = focusOn(w.f.FileGrid);
        QCOMPARE(grid, static_cast<QWidget *>(w.f.FileGrid));
        // Made after the first listing, so that listing's own start on an empty store is not
        // counted.
        RefreshCounter refreshes(w.st);
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // One refresh per key: a key handled by both the grid and the window would count 2.
        QCOMPARE(refreshes.count, 1);
        QCOMPARE(w.st.strStatus, folder() + "*.* (2 Rows/0.1 KB)");
    }
};

int main(int argc, char **argv)
{
    // Number texts in the summary follow the locale.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    // Offscreen is used only when no platform was chosen, so a run can still ask for a visible
    // one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestKeyboard tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_keyboard.moc"
