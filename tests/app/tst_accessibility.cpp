// What a screen reader hears: the accessible names of the main window's
// controls read through QAccessible, against what each control shows.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ListRefresh.h"
#include "support/ListWindow.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

QString accessibleName(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The text a control shows on screen, without its mnemonic marks; empty for
// controls that show no text of their own.
QString shownText(QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

struct Window : testsupport::ListWindow
{
    QLabel *statusLabel() const { return f.StatusBar1->findChild<QLabel *>(); }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (const char *name : {"one.txt", "two.txt", "three.txt"}) {
            QFile file(dir_.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(2048, 'x'));
        }
    }

    // The status text is what the status label is called, and it follows
    // every change of the summary.
    void statusLabelIsNamedByItsText()
    {
        Window w;
        QLabel *label = w.statusLabel();
        QVERIFY(label);
        const QString folder = dir_.path() + u'/';
        w.st.strCurDir = folder;
        FillFileGrid(w.f.List(), folder);
        const QString summary = folder + QStringLiteral("*.* (3 Rows/6.0 KB)");
        QCOMPARE(w.st.strStatus, summary);
        QTRY_COMPARE(label->text(), summary);
        QCOMPARE(accessibleName(label), summary);

        w.st.strCurDir.clear();
        FillFileGrid(w.f.List(), QString());
        QTRY_COMPARE(accessibleName(label), QStringLiteral("Click on folder to show content"));
        // No fixed label hides the text, on the label or on the bar around it.
        QVERIFY(label->accessibleName().isEmpty());
        QVERIFY(w.f.StatusBar1->accessibleName().isEmpty());
    }

    // The window is named by its caption, also while minimised, when the
    // caption carries the status text.
    void windowIsNamedByItsCaption()
    {
        Window w;
        w.st.strStatus = QStringLiteral("/data/*.* (520001 Rows/31,073.4 GB)");
        w.f.Form_Resize();
        QCOMPARE(w.f.windowTitle(), QStringLiteral("Lystrand@Korvenix"));
        QCOMPARE(accessibleName(&w.f), QStringLiteral("Lystrand@Korvenix"));

        w.f.showMinimized();
        QTRY_VERIFY(w.f.isMinimized());
        w.f.Form_Resize();
        QCOMPARE(w.f.windowTitle(), w.st.strStatus);
        QCOMPARE(accessibleName(&w.f), w.st.strStatus);

        w.f.showNormal();
        QTRY_VERIFY(!w.f.isMinimized());
        w.f.Form_Resize();
        QCOMPARE(accessibleName(&w.f), QStringLiteral("Lystrand@Korvenix"));
    }

    // Every control that shows a text is named by that text; every other
    // control that can take the focus or shows content has a name.
    void everyControlNamedByWhatItShows()
    {
        Window w;
        QStringList faults;
        for (QWidget *c : w.f.findChildren<QWidget *>()) {
            if (!c->isVisibleTo(&w.f) || c->window() != &w.f)
                continue;
            const QString shown = shownText(c);
            const QString name = accessibleName(c);
            if (!shown.isEmpty() && name != shown)
                faults << QStringLiteral("%1 shows \"%2\" but is named \"%3\"")
                              .arg(QString::fromLatin1(c->metaObject()->className()), shown, name);
            if (shown.isEmpty() && c->focusPolicy() != Qt::NoFocus && name.isEmpty())
                faults << QStringLiteral("%1 (%2) can take the focus but has no name")
                              .arg(QString::fromLatin1(c->metaObject()->className()),
                                   c->objectName());
            if (!c->accessibleName().isEmpty() && !shown.isEmpty())
                faults << QStringLiteral("%1 carries a fixed name over its text \"%2\"")
                              .arg(QString::fromLatin1(c->metaObject()->className()), shown);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        // The toolbar buttons show pictures only: their names are the commands.
        QStringList names;
        for (QAction *a : w.f.Toolbar1->actions()) {
            if (QWidget *button = w.f.Toolbar1->widgetForAction(a);
                button && !a->data().toString().isEmpty())
                names << accessibleName(button);
        }
        QCOMPARE(names, QStringList({"Print file list", "Copy to clipboard", "Save as File",
                                     "Send as E-Mail", "Options", "Info"}));
        QCOMPARE(accessibleName(w.f.chkSubDirs), QStringLiteral("search in subdirs"));
        QCOMPARE(accessibleName(w.f.fraShow), QStringLiteral("show"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
