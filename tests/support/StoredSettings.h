#pragma once

// What the program has stored under its settings key, read straight from the
// store (past the program's own reading code).

#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// The text of a value under the program's key (or its subkey `sub`), without
// the closing NUL; none when the value is missing.
std::optional<QString> storedValue(const QString &sub, const QString &name);

// The saved tree: records 1, 2, ... up to the first missing number.
QStringList storedRecords();

} // namespace testsupport
