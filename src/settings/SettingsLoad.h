#pragma once

#include <QString>
#include <QVariant>

class frmLystrand;

// Brings back the list options and the splitter position at start, creating
// each value with its default when it is missing.
void LoadRegs(frmLystrand &f);

// Conversions of stored texts, as the settings read them. Throw
// std::runtime_error("Type mismatch") or ("Overflow").
qint16 TextToInt16(const QVariant &value);
bool TextToBool(const QVariant &value);

// The registry key that holds everything the program keeps.
inline const QString &SettingsKey()
{
    static const QString k = QStringLiteral("HKCU\\Software\\Korvenix\\Lystrand");
    return k;
}
