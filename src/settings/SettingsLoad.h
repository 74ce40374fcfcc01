#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
struct ProgramState;

// Brings back the list options and the splitter position at start, creating
// each value with its default when it is missing. `layOut` places the
// controls by the splitter position read; the boxes then show the options.
void LoadRegs(ProgramState &st, const std::function<void()> &layOut, QCheckBox &chkShowDirs,
              QCheckBox &chkShowFiles);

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
