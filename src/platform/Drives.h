#pragma once

#include <QList>
#include <QString>

namespace platform {

// Type codes of drives: 0 unknown, 1 removable, 2 fixed, 3 network, 4 optical,
// 5 RAM disk.
struct DriveInfo
{
    QString rootPath; // the mount point, e.g. "/" or "/media/ann/STICK"
    int typeCode = 0;
    QString fsType;
    QString source;
};

// The machine's drives: mounted volumes that a user would browse, in the
// order the system lists them, the root file system first. Pseudo and
// system-internal file systems are left out.
QList<DriveInfo> GetDrives();

// Parses the text of /proc/self/mountinfo. `isRemovable` tells whether a block
// device (major, minor) is removable; `isDirectory` whether a mount point is a
// folder (bind mounts of single files are no drives).
struct MountProbe
{
    bool (*isRemovable)(unsigned major, unsigned minor) = nullptr;
    bool (*isDirectory)(const QString &path) = nullptr;
};
QList<DriveInfo> ParseMountInfo(const QByteArray &mountinfo, const MountProbe &probe);

// The type code for a file system type (removability aside).
int DriveTypeOfFs(const QString &fsType);

} // namespace platform
