#pragma once

// Builds a row store from a short description, for the output tests.

#include "filelist/FileRowStore.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

namespace testfixture {

struct Row
{
    QByteArray folder;           // "" or "Sub/"
    QByteArray leaf;             // the entry's name
    std::optional<qint64> bytes; // empty: a folder row
    QDateTime modified;
};

inline void fill(FileRowStore &store, const std::vector<Row> &rows)
{
    store.Clear();
    store.ReDim(1, qint64(rows.size()), 1, 3);
    qint64 n = 0;
    for (const Row &r : rows) {
        const std::uint32_t folder = store.AddFolder(r.folder);
        ++n;
        if (r.bytes)
            store.SetFileRow(n, folder, r.leaf.constData(), r.leaf.size(), *r.bytes,
                             r.modified.toSecsSinceEpoch());
        else
            store.SetFolderRow(n, folder, r.leaf.constData(), r.leaf.size(),
                               r.modified.toSecsSinceEpoch());
    }
}

// `count` files "file000001.txt"... of 2048 bytes, one second apart.
inline void fillMany(FileRowStore &store, qint64 count)
{
    store.Clear();
    store.ReDim(1, count, 1, 3);
    const std::uint32_t folder = store.AddFolder(QByteArray());
    const qint64 t0 = QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0)).toSecsSinceEpoch();
    char name[32];
    for (qint64 i = 1; i <= count; ++i) {
        const int len =
            std::snprintf(name, sizeof name, "file%06lld.txt", static_cast<long long>(i));
        store.SetFileRow(i, folder, name, len, 2048, t0 + i);
    }
}

} // namespace testfixture
