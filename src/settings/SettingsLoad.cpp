/*
 * Reads the splitter position and the two list options from the settings key into ProgramState at
 * start, converting each stored text with TextToInt16 or TextToBool, then lays out the controls
 * and sets the two check boxes. A conversion that throws skips every later step and shows one
 * message.
 */
#include "settings/SettingsLoad.h"

#include "app/ProgramState.h"
#include "platform/MessageBox.h"
#include "settings/modRegistry.h"

#include <QCheckBox>

#include <cmath>
#include <stdexcept>

qint16 TextToInt16(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw std::runtime_error("Type mismatch");
    // nearbyint rounds in the current rounding mode, by default halves to even: "2.5" gives 2,
    // "3.5" gives 4, "-0.4" gives 0.
    const double r = std::nearbyint(d);
    if (r < -32768 || r > 32767)
        throw std::runtime_error("Overflow");
    return static_cast<qint16>(r);
}

bool TextToBool(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return false;
    const QString text = value.toString().trimmed();
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Any other text is read as a number, nonzero being true: "-1" and "0.5" give true, "0" false.
    // Text that is no number, the empty text included, throws.
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok)
        throw std::runtime_error("Type mismatch");
    return d != 0;
}

void LoadRegs(ProgramState &st, const std::function<void()> &layOut, QCheckBox &chkShowDirs,
              QCheckBox &chkShowFiles)
{
    const QString base = SettingsKey() + u'\\';
    try {
        if (RegExists(base + QStringLiteral("LtRW"), QStringLiteral("50"), 1))
            st.iSplitPos = TextToInt16(RegRead(base + QStringLiteral("LtRW")));
        else
            st.iSplitPos = 50;
        // Runs only after iSplitPos is set, because layOut places the controls by it. A throw
        // above skips it.
        layOut();

        if (RegExists(base + QStringLiteral("SDirs"), QStringLiteral("False"), 1))
            st.bShowDirs = TextToBool(RegRead(base + QStringLiteral("SDirs")));
        chkShowDirs.setChecked(st.bShowDirs);

        if (RegExists(base + QStringLiteral("SFiles"), QStringLiteral("True"), 1))
            st.bShowFiles = TextToBool(RegRead(base + QStringLiteral("SFiles")));
        // At least one kind of entry stays shown: with both off, files are turned back on.
        if (!st.bShowDirs && !st.bShowFiles)
            st.bShowFiles = true;
        chkShowFiles.setChecked(st.bShowFiles);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.LoadRegs : ") + QString::fromUtf8(e.what()));
    }
}
