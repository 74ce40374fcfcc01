// Settings store figures: one RegRead, and saving and reading back the node
// records of a 10,000-node tree in one batch. Runs in a temporary config home.

#include "settings/RegistryApi.h"
#include "settings/TreeRecord.h"
#include "settings/modRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

// Times one settings read repeated 20,000 times, then writes 10,000 encoded tree records in one
// transaction and reads them back, all under a temporary config home. The records are one root
// plus folders under "/" for numbers below 100 and under "/folder{i/100}/" otherwise, e.g. node
// 250 goes under /folder2/. The read-back probes numbered keys from 1 until one is missing and
// counts exact matches. The exit status is 0 only if every written record comes back unchanged.
// The store is closed after the config home is set and again at the end.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    reg::CloseStore();
    const QString app_ = QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand\\");

    RegWrite(app_ + "LtRW", QStringLiteral("50"), 1);
    const int reads = 20000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reads; ++i)
        RegRead(app_ + "LtRW");
    std::printf("RegRead: %.1f us per call (mean of %d)\n", t.nsecsElapsed() / 1e3 / reads, reads);

    // A realistic tree: /home/userNN/projectNN/... keys of 20 to 60 characters.
    const int nodes = 10000;
    QStringList records;
    records.reserve(nodes);
    records << EncodeTreeRecord(NodeRecord(false, QString(), "/", "/", "Fixed", true));
    for (int i = 1; i < nodes; ++i) {
        const QString parent =
            i < 100 ? QStringLiteral("/") : QStringLiteral("/folder%1/").arg(i / 100);
        const QString name = QStringLiteral("folder%1").arg(i);
        records << EncodeTreeRecord(
            NodeRecord(true, parent, parent + name + "/", name, "CF", i % 7 == 0));
    }
    t.restart();
    {
        reg::Transaction batch;
        for (int i = 0; i < nodes; ++i)
            RegWrite(app_ + "LastDir\\" + QString::number(i + 1), records[i], 1);
        batch.commit();
    }
    std::printf("write %d records in one batch: %.3f s\n", nodes, t.nsecsElapsed() / 1e9);

    t.restart();
    int n = 0;
    // The loop stops at the first missing key, so any gap cuts the count short and fails the exit
    // status.
    for (int i = 1; RegExists(app_ + "LastDir\\" + QString::number(i)); ++i)
        n += RegRead(app_ + "LastDir\\" + QString::number(i)).toString() == records[i - 1];
    std::printf("read back %d records (exists + read each): %.3f s\n", n, t.nsecsElapsed() / 1e9);
    reg::CloseStore();
    return n == nodes ? 0 : 1;
}
