#pragma once

// Appending rows to the row store during a scan, with the running size total
// and the progress count that the user watches.

#include <QtGlobal>

#include <cstdint>
#include <optional>

struct ProgramState;
class StatusOutput;
class FileRowStore;

// Grows the store by one row, unless the user has stopped the work (bGoOn).
void DBArrAddRow(ProgramState &st, FileRowStore &store);

// Appends one row: a file when sizeBytes holds a value (added to dblTotalKB),
// a folder ("Directory") when it is empty. `folder` comes from
// FileRowStore::AddFolder; the leaf is the entry's name as UTF-8 bytes.
// Nothing is appended once bGoOn is false.
void DBArrSatzNeu(ProgramState &st, StatusOutput &out, FileRowStore &store, std::uint32_t folder,
                  const char *leafUtf8, qsizetype leafLen, std::optional<qint64> sizeBytes,
                  qint64 mtimeSecs);
