/*
 * Reads values straight through the registry test utility, bypassing the program's own settings
 * code; storedRecords walks numbered LastDir values until one is missing.
 */
#include "support/StoredSettings.h"

#include "settings/RegistryTestUtil.h"

namespace testsupport {

std::optional<QString> storedValue(const QString &sub, const QString &name)
{
    const QString key = QStringLiteral("Software\\Korvenix\\Lystrand");
    const regtest::Raw r = regtest::rawValue(sub.isEmpty() ? key : key + u'\\' + sub, name);
    if (!r.found)
        return std::nullopt;
    QByteArray d = r.data;
    // A stored string may end with its terminating NUL; dropping it keeps it out of the compared
    // text.
    if (d.endsWith('\0'))
        d.chop(1);
    return QString::fromUtf8(d);
}

QStringList storedRecords()
{
    QStringList out;
    for (int n = 1;; ++n) {
        const auto r = storedValue(QStringLiteral("LastDir"), QString::number(n));
        if (!r)
            return out;
        out << *r;
    }
}

} // namespace testsupport
