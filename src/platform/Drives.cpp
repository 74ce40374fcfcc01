/*
 * Finds the drives to offer: the mount table is read through GIO as raw byte triples, then
 * filtered and classified. DrivesFromMounts takes its directory and removable tests as optional
 * function probes. GetDrives passes the stat and sysfs probes and makes sure "/" comes first.
 * MountMonitor passes GIO's "mounts-changed" signal on as a Qt signal for as long as it lives.
 */
#include "platform/Drives.h"

#include "platform/FileNames.h"

#include <QFile>
#include <QSet>

#include <gio/gunixmounts.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

// File systems that hold no user files.
const QSet<QString> &pseudoFs()
{
    // A mount is dropped when its type matches one of these names exactly, case and all.
    static const QSet<QString> s{QStringLiteral("proc"),
                                 QStringLiteral("sysfs"),
                                 QStringLiteral("cgroup"),
                                 QStringLiteral("cgroup2"),
                                 QStringLiteral("devpts"),
                                 QStringLiteral("devtmpfs"),
                                 QStringLiteral("tracefs"),
                                 QStringLiteral("debugfs"),
                                 QStringLiteral("securityfs"),
                                 QStringLiteral("pstore"),
                                 QStringLiteral("bpf"),
                                 QStringLiteral("mqueue"),
                                 QStringLiteral("hugetlbfs"),
                                 QStringLiteral("configfs"),
                                 QStringLiteral("fusectl"),
                                 QStringLiteral("binfmt_misc"),
                                 QStringLiteral("autofs"),
                                 QStringLiteral("efivarfs"),
                                 QStringLiteral("nsfs"),
                                 QStringLiteral("rpc_pipefs"),
                                 QStringLiteral("selinuxfs"),
                                 QStringLiteral("nfsd"),
                                 QStringLiteral("fuse.gvfsd-fuse"),
                                 QStringLiteral("fuse.portal"),
                                 QStringLiteral("fuse.lxcfs"),
                                 QStringLiteral("ramfs-internal")};
    return s;
}

bool isBelow(const QString &path, const QString &dir)
{
    // The slash after the folder keeps "/sysroot" from counting as below "/sys", while "/sys"
    // itself and "/sys/kernel" both count.
    return path == dir || path.startsWith(dir + u'/');
}

bool sysRemovable(const QByteArray &devicePath)
{
    // The block device's numbers lead to its sysfs entry; a partition's disk is its parent.
    // Sources such as "overlay" or "tmpfs" name no device: they are not looked up
    // beside the working folder.
    struct stat sb;
    // Only an absolute path that stat resolves to a block device is looked up; stat follows links
    // such as those in /dev/disk/by-uuid.
    if (!devicePath.startsWith('/') || stat(devicePath.constData(), &sb) != 0 ||
        !S_ISBLK(sb.st_mode))
        return false;
    // For example, device 8:1 leads to "/sys/dev/block/8:1".
    const QByteArray base = "/sys/dev/block/" + QByteArray::number(major(sb.st_rdev)) + ':' +
                            QByteArray::number(minor(sb.st_rdev));
    // The entry's own "removable" file is tried first, then its parent disk's. The first file that
    // opens decides the answer, even when it reads "0".
    for (const char *rel : {"/removable", "/../removable"}) {
        QFile f(QString::fromLatin1(base + rel));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

bool sysIsDirectory(const QByteArray &mountPath)
{
    struct stat sb;
    // A path that cannot be stat'ed, or that is not a folder, counts as no folder, and that mount
    // is skipped.
    return stat(mountPath.constData(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

QByteArray bytesOf(const char *text)
{
    // A missing field becomes an empty array. An empty mount path decodes to an empty name, which
    // DrivesFromMounts skips.
    return text ? QByteArray(text) : QByteArray();
}

} // namespace

// The listed network file systems give 3, iso9660 and udf give 4, tmpfs and ramfs give 5, an empty
// type gives 0, and any other type gives 2. Code 1 is never returned here; DrivesFromMounts sets
// it.
int DriveTypeOfFs(const QString &fsType)
{
    static const QSet<QString> network{
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),        QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),       QStringLiteral("9p"),
        QStringLiteral("afs"),        QStringLiteral("ceph"),        QStringLiteral("glusterfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("sshfs"),       QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs"), QStringLiteral("fuse.rclone"), QStringLiteral("virtiofs")};
    if (network.contains(fsType))
        return 3;
    if (fsType == u"iso9660" || fsType == u"udf")
        return 4;
    if (fsType == u"tmpfs" || fsType == u"ramfs")
        return 5;
    if (fsType.isEmpty())
        return 0;
    return 2;
}

QList<DriveInfo> DrivesFromMounts(const QList<MountEntry> &mounts, const MountProbe &probe)
{
    QList<DriveInfo> drives;
    for (const MountEntry &m : mounts) {
        const QString mountPoint = DecodeFileName(m.mountPath);
        const QString fsType = QString::fromUtf8(m.fsType);
        // Empty or relative mount points are dropped first, and so are the pseudo file systems.
        if (mountPoint.isEmpty() || !mountPoint.startsWith(u'/') || pseudoFs().contains(fsType))
            continue;
        // System-internal places; removable media that desktops mount below
        // /run/media stay drives.
        if (isBelow(mountPoint, QStringLiteral("/proc")) ||
            isBelow(mountPoint, QStringLiteral("/sys")) ||
            isBelow(mountPoint, QStringLiteral("/dev")) ||
            (isBelow(mountPoint, QStringLiteral("/run")) &&
             !mountPoint.startsWith(QStringLiteral("/run/media/"))))
            continue;
        // Container and snap plumbing.
        if (fsType == u"squashfs" && isBelow(mountPoint, QStringLiteral("/snap")))
            continue;
        // An overlay is kept only as the root file system.
        if (fsType == u"overlay" && mountPoint != u"/")
            continue;

        DriveInfo d;
        d.rootPath = mountPoint;
        d.fsType = fsType;
        d.source = DecodeFileName(m.devicePath);
        d.typeCode = DriveTypeOfFs(fsType);
        // Shares are mounted on folders; asking a slow server is not worth it.
        if (d.typeCode != 3 && probe.isDirectory && !probe.isDirectory(m.mountPath))
            continue;
        // Only type 2 can become 1 through the removable probe, so a removable udf or iso9660
        // medium stays 4.
        if (d.typeCode == 2 && probe.isRemovable && probe.isRemovable(m.devicePath))
            d.typeCode = 1;
        // A later mount on the same place hides the earlier one.
        for (qsizetype i = 0; i < drives.size(); ++i) {
            if (drives[i].rootPath == mountPoint) {
                drives.removeAt(i);
                break;
            }
        }
        drives.append(d);
    }
    // The root file system leads.
    for (qsizetype i = 0; i < drives.size(); ++i) {
        if (drives[i].rootPath == u"/") {
            drives.move(i, 0);
            break;
        }
    }
    return drives;
}

QList<MountEntry> ReadMountTable()
{
    QList<MountEntry> table;
    // No time stamp is asked for. The entries are copied into byte arrays and then freed together
    // with the list.
    GList *mounts = g_unix_mounts_get(nullptr);
    for (GList *l = mounts; l; l = l->next) {
        auto *entry = static_cast<GUnixMountEntry *>(l->data);
        table.append(MountEntry{bytesOf(g_unix_mount_get_mount_path(entry)),
                                bytesOf(g_unix_mount_get_fs_type(entry)),
                                bytesOf(g_unix_mount_get_device_path(entry))});
    }
    g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return table;
}

QList<DriveInfo> GetDrives()
{
    QList<DriveInfo> drives =
        DrivesFromMounts(ReadMountTable(), MountProbe{&sysRemovable, &sysIsDirectory});
    // When no usable "/" was found, a bare root entry is put first, with an empty type and source
    // and type code 2.
    if (drives.isEmpty() || drives.first().rootPath != u"/") {
        DriveInfo root;
        root.rootPath = QStringLiteral("/");
        root.typeCode = 2;
        drives.prepend(root);
    }
    return drives;
}

namespace {
void onMountsChanged(GUnixMountMonitor *, gpointer self)
{
    Q_EMIT static_cast<MountMonitor *>(self)->MountsChanged();
}
} // namespace

MountMonitor::MountMonitor(QObject *parent) : QObject(parent)
{
    // The monitor reference taken here is released in the destructor.
    GUnixMountMonitor *monitor = g_unix_mount_monitor_get();
    monitor_ = monitor;
    // `this` is the user data passed to the callback. The destructor disconnects the handler
    // before dropping the monitor, so no signal reaches a destroyed object.
    handler_ = g_signal_connect(monitor, "mounts-changed", G_CALLBACK(&onMountsChanged), this);
}

MountMonitor::~MountMonitor()
{
    auto *monitor = static_cast<GUnixMountMonitor *>(monitor_);
    g_signal_handler_disconnect(monitor, handler_);
    g_object_unref(monitor);
}

} // namespace platform
