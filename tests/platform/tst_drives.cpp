// Which mounted volumes become drives, and of which type, from the mount
// table that GIO reads.

#include "platform/Drives.h"

#include <QTest>

namespace {
// Probe callback that accepts only /dev/sdb. In the table only the STICK entry uses that device,
// and it alone gets code 1.
bool removableIsSdb(const QByteArray &device)
{
    return device == "/dev/sdb";
}
// Probe callback that returns false only for /etc/hosts. That entry is absent from the resulting
// drives.
bool notTheBoundFile(const QByteArray &path)
{
    return path != "/etc/hosts";
}
} // namespace

class TestDrives : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drivesFromMounts();
    void fsTypes_data();
    void fsTypes();
    void realMachineHasRootFirst();
};

// Twenty-three mount entries go in and eleven drives come out. Kernel and virtual mounts, /run and
// /run/user, the snap loop mount, a container overlay, the probe-rejected file and the entry with
// an empty path are dropped, and the earlier /home is replaced.
void TestDrives::drivesFromMounts()
{
    // Entries as GIO's mount table gives them (mount path, type, device), in order.
    const QList<platform::MountEntry> table{
        {"/proc", "proc", "proc"},
        {"/sys", "sysfs", "sysfs"},
        {"/dev", "devtmpfs", "devtmpfs"},
        {"/dev/shm", "tmpfs", "tmpfs"},
        {"/home", "ext4", "/dev/sda2"},
        {"/", "ext4", "/dev/sda1"},
        {"/media/ann/STICK", "vfat", "/dev/sdb"},
        {"/mnt/share", "nfs4", "server:/export"},
        {"/media/cdrom", "iso9660", "/dev/sr0"},
        {"/tmp", "tmpfs", "tmpfs"},
        {"/run/user/1000", "tmpfs", "tmpfs"},
        {"/run/media/ann/My Disk", "exfat", "/dev/sdc1"},
        {"/snap/core/123", "squashfs", "/dev/loop1"},
        {"/var/lib/docker/overlay2/x/merged", "overlay", "overlay"},
        {"/etc/hosts", "ext4", "/dev/sda1"},
        {"/mnt/ram", "ramfs", "ramfs"},
        {"/mnt/odd", "somefs", "thing"},
        {"/home", "xfs", "/dev/sda3"},
        {"/proc/sys/fs/binfmt_misc", "binfmt_misc", "binfmt_misc"},
        {"/mnt/caf\xE9", "ext4", "/dev/sdd1"},
        {"", "ext4", "/dev/sde1"},
        {"/run", "tmpfs", "tmpfs"},
        {"/runner", "ext4", "/dev/sdf1"},
    };
    // Both probe callbacks are passed as plain function pointers.
    const QList<platform::DriveInfo> drives =
        platform::DrivesFromMounts(table, platform::MountProbe{&removableIsSdb, &notTheBoundFile});
    QStringList roots;
    QList<int> types;
    for (const auto &d : drives) {
        roots << d.rootPath;
        types << d.typeCode;
    }
    // Root first; a later mount on /home replaces the earlier one. A mount
    // point that is not UTF-8 keeps its byte (the exact form).
    QCOMPARE(roots, QStringList({"/", "/media/ann/STICK", "/mnt/share", "/media/cdrom", "/tmp",
                                 "/run/media/ann/My Disk", "/mnt/ram", "/mnt/odd", "/home",
                                 QStringLiteral("/mnt/caf") + QChar(0xDCE9), "/runner"}));
    // The unknown somefs gets the same code as ext4, and ramfs gets the same code as tmpfs.
    QCOMPARE(types, QList<int>({2, 1, 3, 4, 5, 2, 5, 2, 2, 2, 2}));
    // Index 8 is the later /home, so the replacing entry keeps its own type and source.
    QCOMPARE(drives[8].fsType, QStringLiteral("xfs"));
    QCOMPARE(drives[8].source, QStringLiteral("/dev/sda3"));
    QCOMPARE(drives[2].source, QStringLiteral("server:/export"));

    // An overlay as the root file system (a container) is the root drive.
    const QList<platform::DriveInfo> container = platform::DrivesFromMounts(
        {{"/data", "ext4", "/dev/vdb"}, {"/", "overlay", "overlay"}}, platform::MountProbe{});
    QCOMPARE(container.size(), 2);
    QCOMPARE(container[0].rootPath, QStringLiteral("/"));
    QCOMPARE(container[0].typeCode, 2);
}

// SMB, CIFS, FUSE sshfs and 9p all map to one code; an empty type gives 0.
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

// Runs against the real mount table, so it only checks properties that hold on any machine: root
// first, no /proc or /sys drives, codes between 0 and 5.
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
