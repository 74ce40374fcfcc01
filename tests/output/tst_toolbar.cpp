// The output toolbar: exact keys from buttons and menu entries, the guard on
// an empty list, and the commands that need no list.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ListRefresh.h"
#include "platform/EventYield.h"
#include "settings/RegistryApi.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>

// Test class for the output toolbar. QtTest runs each private slot as a test function and calls
// cleanup after each one.
class TestToolbar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Closes the settings store after each test function. The next Fixture's TempXdg then gets a
    // connection opened in its own config home, not in the previous test's deleted one.
    void cleanup() { reg::CloseStore(); }
    void emptyListCommandsDoNothing();
    void optionsAndHelpAnnounce();
    void copyFromButtonAndSaveFromButtonAndMenu();
    void deleteWorksWithoutRows();
    void infoOpensModalWindow();
};

namespace {
// Members are built in declaration order. The TempXdg and the folder exist before ProgramState and
// the window are built, and they are destroyed after them.
struct Fixture
{
    testsupport::TempXdg xdg;
    QTemporaryDir dir;
    ProgramState st;
    frmLystrand f{st};
    Fixture()
    {
        // Files are shown by default, so the five-byte a.txt written below becomes a row once
        // list() runs.
        st.bShowFiles = true;
        QFile a(dir.filePath(QStringLiteral("a.txt")));
        a.open(QIODevice::WriteOnly);
        a.write("hello");
    }
    // The trailing slash matches the form the tests give strCurDir.
    void list() { FillFileGrid(f.List(), dir.path() + u'/'); }
    QString listFile() const { return dir.path() + QStringLiteral("//  DirListFile.txt"); }
};
} // namespace

// Runs every Print, Copy, File and Email action twice: first with nothing listed, then with a
// listed folder whose only entry is hidden. Afterwards it expects no message box, no clipboard
// change, no list file and no open modal dialog.
void TestToolbar::emptyListCommandsDoNothing()
{
    Fixture fx;
    testsupport::MsgBoxRecorder boxes;
    // A known clipboard text, so any write by a command shows up in the final comparison.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    const QList<QAction *> actions{
        fx.f.ButtonAction(QStringLiteral("Print")), fx.f.MenuAction("Print", "Print"),
        fx.f.MenuAction("Print", "PrintD"),         fx.f.MenuAction("Print", "PrintS"),
        fx.f.MenuAction("Print", "PrintDS"),        fx.f.ButtonAction(QStringLiteral("Copy")),
        fx.f.ButtonAction(QStringLiteral("File")),  fx.f.MenuAction("File", "File"),
        fx.f.ButtonAction(QStringLiteral("Email"))};
    for (QAction *a : actions) {
        // A null action means the key matched no button or menu entry; the check stops here before
        // trigger() would use it.
        QVERIFY(a);
        a->trigger();
    }
    // Also with a folder chosen but nothing in it.
    fx.st.strCurDir = fx.dir.path() + u'/';
    // With files hidden, the folder's only entry, a.txt, is left out. The list stays empty, as
    // deleteWorksWithoutRows shows with UpperBound(1) == 0 in the same state.
    fx.st.bShowFiles = false;
    fx.list();
    for (QAction *a : actions)
        a->trigger();
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    QVERIFY(!QFile::exists(fx.listFile()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Options and Help each show exactly one message box, in that order. Only the Options box is
// checked for text and icon.
void TestToolbar::optionsAndHelpAnnounce()
{
    Fixture fx;
    testsupport::MsgBoxRecorder boxes;
    fx.f.ButtonAction(QStringLiteral("Options"))->trigger();
    fx.f.MenuAction(QStringLiteral("Info"), QStringLiteral("Help"))->trigger();
    QCOMPARE(boxes.calls.size(), 2);
    QCOMPARE(boxes.calls[0].text, QStringLiteral("Will follow soon :-)"));
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Options"));
    QCOMPARE(boxes.calls[0].icon, platform::MsgIcon::Information);
    QCOMPARE(boxes.calls[1].title, QStringLiteral("Help"));
}

// Copy puts the rows on the clipboard with the first cell tab-separated. The list file is removed
// between the two File triggers, so the second existence check proves the menu entry wrote it too.
void TestToolbar::copyFromButtonAndSaveFromButtonAndMenu()
{
    Fixture fx;
    testsupport::MsgBoxRecorder boxes;
    fx.st.strCurDir = fx.dir.path() + u'/';
    fx.list();
    QGuiApplication::clipboard()->clear();
    fx.f.ButtonAction(QStringLiteral("Copy"))->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("a.txt\t")));

    fx.f.ButtonAction(QStringLiteral("File"))->trigger();
    QVERIFY(QFile::exists(fx.listFile()));
    QFile::remove(fx.listFile());
    fx.f.MenuAction(QStringLiteral("File"), QStringLiteral("File"))->trigger();
    QVERIFY(QFile::exists(fx.listFile()));
    // The save listed the folder again: the list file is a row now.
    QCOMPARE(fx.st.DBArr.UpperBound(1), 2);
    QVERIFY(boxes.calls.isEmpty());
}

// The DFile menu entry removes the list file even when the current list has zero rows.
void TestToolbar::deleteWorksWithoutRows()
{
    Fixture fx;
    fx.st.strCurDir = fx.dir.path() + u'/';
    fx.list();
    fx.f.ButtonAction(QStringLiteral("File"))->trigger();
    QVERIFY(QFile::exists(fx.listFile()));
    fx.st.bShowFiles = false;
    fx.list();
    QCOMPARE(fx.st.DBArr.UpperBound(1), 0);
    fx.f.MenuAction(QStringLiteral("File"), QStringLiteral("DFile"))->trigger();
    QVERIFY(!QFile::exists(fx.listFile()));
}

// trigger() blocks inside the modal dialog, so a single-shot timer armed beforehand finds the
// dialog, records its title and closes it with Escape.
void TestToolbar::infoOpensModalWindow()
{
    Fixture fx;
    fx.f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fx.f));
    QString caption;
    bool closed = false;
    for (QAction *a : {fx.f.ButtonAction(QStringLiteral("Info")),
                       fx.f.MenuAction(QStringLiteral("Info"), QStringLiteral("Info"))}) {
        // Reset for each action, so each of the two actions must open its own dialog. If trigger()
        // returned without a modal dialog, closed stays false here.
        closed = false;
        QTimer::singleShot(50, &fx.f, [&] {
            if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                caption = dlg->windowTitle();
                QTest::keyClick(dlg, Qt::Key_Escape);
                closed = true;
            }
        });
        a->trigger();
        QVERIFY(closed);
        QVERIFY(caption.startsWith(QStringLiteral("Ver.")));
        QVERIFY(caption.endsWith(QStringLiteral(" (Freeware)")));
    }
}

// QTEST_MAIN creates a QApplication, which the window and the clipboard need.
QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
