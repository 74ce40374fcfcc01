#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace platform {

// Type codes of drives: 0 unknown, 1 removable, 2 fixed, 3 network, 4 optical,
// 5 RAM disk.
struct DriveInfo
{
    QString rootPath; // the mount point in the exact file-name form, e.g. "/" or "/media/ann/STICK"
    int typeCode = 0;
    QString fsType;
    QString source;

    bool operator==(const DriveInfo &) const = default;
};

// One entry of the system's mount table, as the mount API reports it.
struct MountEntry
{
    QByteArray mountPath; // bytes, as the kernel has them
    QByteArray fsType;
    QByteArray devicePath;
};

// What the drive list asks the system about a mount beyond its table entry.
// `isRemovable` tells whether the device path names a removable block device;
// `isDirectory` whether a mount point is a folder (bind mounts of single files
// are no drives). A null function answers false and true.
struct MountProbe
{
    bool (*isRemovable)(const QByteArray &devicePath) = nullptr;
    bool (*isDirectory)(const QByteArray &mountPath) = nullptr;
};

// The drives among the mount table's entries, in the table's order with the
// root file system first. Pseudo file systems, mounts below /proc, /sys, /dev
// and /run (except removable media under /run/media/), snap images and
// overlay layers other than "/" are left out; a later mount on the same place
// hides the earlier one.
QList<DriveInfo> DrivesFromMounts(const QList<MountEntry> &mounts, const MountProbe &probe);

// The system's mount table, read through GIO.
QList<MountEntry> ReadMountTable();

// The machine's drives: mounted volumes that a user would browse, the root
// file system first. Never empty: without a readable table "/" stands alone.
QList<DriveInfo> GetDrives();

// The type code for a file system type (removability aside).
int DriveTypeOfFs(const QString &fsType);

// Tells when the system's mount table changes (something mounted or
// unmounted). The notice arrives through the event loop of the thread that
// made the object, also during a yield of long work.
class MountMonitor : public QObject
{
    Q_OBJECT
public:
    explicit MountMonitor(QObject *parent = nullptr);
    ~MountMonitor() override;
    MountMonitor(const MountMonitor &) = delete;
    MountMonitor &operator=(const MountMonitor &) = delete;

Q_SIGNALS:
    void MountsChanged();

private:
    void *monitor_ = nullptr; // GUnixMountMonitor
    unsigned long handler_ = 0;
};

} // namespace platform
