// The settings load at start, against a real store in a private config home.

#include "settings/RegistryTestUtil.h"
#include "tree/TreeTestUtil.h"

#include "settings/SettingsLoad.h"

#include <QCheckBox>
#include <QtTest>

#include <memory>
#include <optional>

using namespace treetest;

namespace {
// The key the helpers below read and write raw, past the settings code, so the tests see exactly
// what the load leaves in the store.
const QString kKey = QStringLiteral("Software\\Korvenix\\Lystrand");

// Gives a stored value as text with its terminating NULs removed, or "<missing>" when the value is
// absent, so an absent value never equals a stored text, empty or not.
QString stored(const QString &name)
{
    const regtest::Raw r = regtest::rawValue(kKey, name);
    return r.found ? QString::fromUtf8(r.data).remove(QChar(0)) : QStringLiteral("<missing>");
}

// Stores the text as a NUL-terminated UTF-8 string value; on failure QVERIFY returns from this
// helper only, and the calling test goes on.
void putText(const QString &name, const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    QVERIFY(regtest::setRaw(kKey, name, reg::REG_SZ, data));
}
} // namespace

class TestSettingsLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunWritesDefaults();
    void storedValues_data();
    void storedValues();
    void splitFromNumber();
    void badText_data();
    void badText();

private:
    // Both are made anew in init for each test, so every test starts on an empty store with no
    // recorded message boxes.
    std::unique_ptr<regtest::FreshStore> store_;
    std::unique_ptr<testsupport::MsgBoxRecorder> boxes_;
};

void TestSettingsLoad::init()
{
    store_ = std::make_unique<regtest::FreshStore>();
    boxes_ = std::make_unique<testsupport::MsgBoxRecorder>();
}

void TestSettingsLoad::cleanup()
{
    boxes_.reset();
    store_.reset();
}

// On an empty store the load writes three string values (split 50, folders off, files on) and also
// sets the state and both check boxes from them, with no message.
void TestSettingsLoad::firstRunWritesDefaults()
{
    Form w;
    w.f.LoadSettings();
    QCOMPARE(stored(QStringLiteral("LtRW")), QStringLiteral("50"));
    QCOMPARE(stored(QStringLiteral("SDirs")), QStringLiteral("False"));
    QCOMPARE(stored(QStringLiteral("SFiles")), QStringLiteral("True"));
    QCOMPARE(regtest::rawValue(kKey, QStringLiteral("LtRW")).type, reg::REG_SZ);
    QCOMPARE(w.st.iSplitPos, 50);
    QVERIFY(!w.st.bShowDirs);
    QVERIFY(w.st.bShowFiles);
    QVERIFY(!w.f.chkShowDirs->isChecked());
    QVERIFY(w.f.chkShowFiles->isChecked());
    QVERIFY(boxes_->calls.isEmpty());
}

// Each row: the three texts stored before the load, then the split, folder flag and file flag
// expected after it.
void TestSettingsLoad::storedValues_data()
{
    QTest::addColumn<QString>("ltrw");
    QTest::addColumn<QString>("sdirs");
    QTest::addColumn<QString>("sfiles");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("dirs");
    QTest::addColumn<bool>("files");
    // The layout holds the split between 10 and 90.
    QTest::newRow("5 raised to 10") << "5"
                                    << "False"
                                    << "True" << 10 << false << true;
    QTest::newRow("95 lowered to 90") << "95"
                                      << "False"
                                      << "True" << 90 << false << true;
    // 35 lies inside 10..90, so it is taken as stored.
    QTest::newRow("in range") << "35"
                              << "True"
                              << "False" << 35 << true << false;
    QTest::newRow("SDirs 1 is true") << "50"
                                     << "1"
                                     << "0" << 50 << true << false;
    QTest::newRow("any letter case") << "50"
                                     << "tRUE"
                                     << "FALSE" << 50 << true << false;
    // Neither shown: files are shown anyway; the store keeps its text.
    QTest::newRow("both False") << "50"
                                << "False"
                                << "False" << 50 << false << true;
}

// The last three checks show that clamping the split or showing files anyway changes only the
// state, never the stored text.
void TestSettingsLoad::storedValues()
{
    QFETCH(QString, ltrw);
    QFETCH(QString, sdirs);
    QFETCH(QString, sfiles);
    QFETCH(int, split);
    QFETCH(bool, dirs);
    QFETCH(bool, files);
    // The values are stored before the Form is built, so the load reads them rather than writing
    // defaults.
    putText(QStringLiteral("LtRW"), ltrw);
    putText(QStringLiteral("SDirs"), sdirs);
    putText(QStringLiteral("SFiles"), sfiles);
    Form w;
    w.f.LoadSettings();
    QCOMPARE(w.st.iSplitPos, split);
    QCOMPARE(w.st.bShowDirs, dirs);
    QCOMPARE(w.st.bShowFiles, files);
    QCOMPARE(w.f.chkShowDirs->isChecked(), dirs);
    QCOMPARE(w.f.chkShowFiles->isChecked(), files);
    QCOMPARE(stored(QStringLiteral("LtRW")), ltrw);
    QCOMPARE(stored(QStringLiteral("SDirs")), sdirs);
    QCOMPARE(stored(QStringLiteral("SFiles")), sfiles);
    // Ticking a box at start lists nothing and leaves the recursive listing off.
    QVERIFY(w.st.strCurDir.isEmpty());
    QVERIFY(!w.st.bSubDirs);
    QVERIFY(boxes_->calls.isEmpty());
}

void TestSettingsLoad::splitFromNumber()
{
    // A 32-bit number written by another tool reads as its decimal text.
    const quint32 sixty = 60;
    // The four bytes of the local 32-bit value are stored as a DWORD, not as text.
    QVERIFY(regtest::setRaw(kKey, QStringLiteral("LtRW"), reg::REG_DWORD,
                            QByteArray(reinterpret_cast<const char *>(&sixty), 4)));
    Form w;
    w.f.LoadSettings();
    QCOMPARE(w.st.iSplitPos, 60);
    QVERIFY(boxes_->calls.isEmpty());
}

// Each row names the one value spoiled and its text, then the single expected message and the
// split after the load stops.
void TestSettingsLoad::badText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("split");
    QTest::newRow("LtRW not a number") << "LtRW"
                                       << "wide"
                                       << "frmLystrand.LoadRegs : Type mismatch" << 50;
    // 40000 does not fit a signed 16-bit value, whose largest is 32767, so reading it fails with
    // Overflow.
    QTest::newRow("LtRW beyond 16 bits") << "LtRW"
                                         << "40000"
                                         << "frmLystrand.LoadRegs : Overflow" << 50;
    // LtRW is read first, so here the split already holds the stored 70 when SDirs fails; the LtRW
    // rows fail before it is set and leave 50.
    QTest::newRow("SDirs not a Boolean") << "SDirs"
                                         << "yes"
                                         << "frmLystrand.LoadRegs : Type mismatch" << 70;
}

void TestSettingsLoad::badText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, split);
    // A valid split of 70 is stored first; only the row that spoils SDirs keeps it, which shows
    // how far the load got.
    putText(QStringLiteral("LtRW"), QStringLiteral("70"));
    putText(name, text);
    Form w;
    w.f.LoadSettings();
    // Exactly one box, its text in the form "procedure : error".
    QCOMPARE(boxes_->texts(), QStringList{message});
    // The remaining steps do not run: neither box ticked, neither flag set.
    QCOMPARE(w.st.iSplitPos, split);
    QVERIFY(!w.st.bShowDirs);
    QVERIFY(!w.st.bShowFiles);
    QVERIFY(!w.f.chkShowDirs->isChecked());
    QVERIFY(!w.f.chkShowFiles->isChecked());
    // Nothing stored is lost.
    QCOMPARE(stored(name), text);
}

QTEST_MAIN(TestSettingsLoad)
#include "tst_settingsload.moc"
