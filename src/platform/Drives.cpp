#include "platform/Drives.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace platform {

namespace {

// File systems that hold no user files.
const QSet<QString> &pseudoFs()
{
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

// mountinfo escapes blanks and a few other bytes as \ooo.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && v >= 0 && v < 256) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool isBelow(const QString &path, const QString &dir)
{
    return path == dir || path.startsWith(dir + u'/');
}

bool sysRemovable(unsigned major, unsigned minor)
{
    // /sys/dev/block/M:m is the partition or the disk; a partition's disk is its parent.
    const QString base = QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor);
    for (const QString &rel : {QStringLiteral("/removable"), QStringLiteral("/../removable")}) {
        QFile f(base + rel);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

bool sysIsDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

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

QList<DriveInfo> ParseMountInfo(const QByteArray &mountinfo, const MountProbe &probe)
{
    QList<DriveInfo> drives;
    const QList<QByteArray> lines = mountinfo.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        const qsizetype sep = f.indexOf("-");
        if (f.size() < 7 || sep < 6 || sep + 2 >= f.size())
            continue;
        const QString mountPoint = unescape(f[4]);
        const QString fsType = QString::fromUtf8(f[sep + 1]);
        const QString source = unescape(f[sep + 2]);
        if (pseudoFs().contains(fsType))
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
        if (fsType == u"overlay" && mountPoint != u"/")
            continue;
        if (probe.isDirectory && !probe.isDirectory(mountPoint))
            continue;

        DriveInfo d;
        d.rootPath = mountPoint;
        d.fsType = fsType;
        d.source = source;
        d.typeCode = DriveTypeOfFs(fsType);
        if (d.typeCode == 2 && probe.isRemovable) {
            const QList<QByteArray> mm = f[2].split(':');
            if (mm.size() == 2 && probe.isRemovable(mm[0].toUInt(), mm[1].toUInt()))
                d.typeCode = 1;
        }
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

QList<DriveInfo> GetDrives()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    if (f.open(QIODevice::ReadOnly))
        text = f.readAll();
    QList<DriveInfo> drives = ParseMountInfo(text, MountProbe{&sysRemovable, &sysIsDirectory});
    if (drives.isEmpty()) {
        DriveInfo root;
        root.rootPath = QStringLiteral("/");
        root.typeCode = 2;
        drives.append(root);
    }
    return drives;
}

} // namespace platform
