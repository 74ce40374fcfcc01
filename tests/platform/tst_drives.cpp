// Which mounted volumes become drives, and of which type.

#include "platform/Drives.h"

#include <QTest>

namespace {
bool removableIs8_16(unsigned major, unsigned minor)
{
    return major == 8 && minor == 16;
}
bool notTheBoundFile(const QString &path)
{
    return path != QStringLiteral("/etc/hosts");
}
} // namespace

class TestDrives : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseMountInfo();
    void fsTypes_data();
    void fsTypes();
    void realMachineHasRootFirst();
};

void TestDrives::parseMountInfo()
{
    const QByteArray text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
        "24 28 0:6 / /dev rw - devtmpfs devtmpfs rw\n"
        "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
        "30 28 0:30 / /home rw,relatime - ext4 /dev/sda2 rw\n"
        "28 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
        "31 28 8:16 / /media/ann/STICK rw - vfat /dev/sdb rw\n"
        "32 28 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
        "33 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
        "34 28 0:41 / /tmp rw - tmpfs tmpfs rw\n"
        "35 28 0:42 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "36 28 8:33 / /run/media/ann/My\\040Disk rw - exfat /dev/sdc1 rw\n"
        "37 28 7:1 / /snap/core/123 ro - squashfs /dev/loop1 ro\n"
        "38 28 0:50 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
        "39 28 8:1 /etc/hosts /etc/hosts rw - ext4 /dev/sda1 rw\n"
        "40 28 0:60 / /mnt/ram rw - ramfs ramfs rw\n"
        "41 28 0:61 / /mnt/odd rw - somefs thing rw\n"
        "42 30 0:62 / /home rw - xfs /dev/sda3 rw\n"
        "43 22 0:70 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
        "garbage line\n";
    const QList<platform::DriveInfo> drives =
        platform::ParseMountInfo(text, platform::MountProbe{&removableIs8_16, &notTheBoundFile});
    QStringList roots;
    QList<int> types;
    for (const auto &d : drives) {
        roots << d.rootPath;
        types << d.typeCode;
    }
    // Root first; a later mount on /home replaces the earlier one in place of order.
    QCOMPARE(roots, QStringList({"/", "/media/ann/STICK", "/mnt/share", "/media/cdrom", "/tmp",
                                 "/run/media/ann/My Disk", "/mnt/ram", "/mnt/odd", "/home"}));
    QCOMPARE(types, QList<int>({2, 1, 3, 4, 5, 2, 5, 2, 2}));
    QCOMPARE(drives.last().fsType, QStringLiteral("xfs"));
}

void TestDrives::fsTypes_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<int>("code");
    QTest::newRow("ext4") << "ext4" << 2;
    QTest::newRow("btrfs") << "btrfs" << 2;
    QTest::newRow("cifs") << "cifs" << 3;
    QTest::newRow("smb3") << "smb3" << 3;
    QTest::newRow("sshfs") << "fuse.sshfs" << 3;
    QTest::newRow("9p") << "9p" << 3;
    QTest::newRow("udf") << "udf" << 4;
    QTest::newRow("tmpfs") << "tmpfs" << 5;
    QTest::newRow("none") << "" << 0;
}

void TestDrives::fsTypes()
{
    QFETCH(QString, fs);
    QFETCH(int, code);
    QCOMPARE(platform::DriveTypeOfFs(fs), code);
}

void TestDrives::realMachineHasRootFirst()
{
    const QList<platform::DriveInfo> drives = platform::GetDrives();
    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.first().rootPath, QStringLiteral("/"));
    for (const auto &d : drives) {
        QVERIFY2(!d.rootPath.startsWith(u"/proc") && !d.rootPath.startsWith(u"/sys"),
                 qPrintable(d.rootPath));
        QVERIFY(d.typeCode >= 0 && d.typeCode <= 5);
    }
}

QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
