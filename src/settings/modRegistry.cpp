#include "settings/modRegistry.h"

#include "platform/FileNames.h"
#include "platform/MessageBox.h"

namespace {

// The registry refused a write or delete without raising; shown as "Unbekannter Fehler".
constexpr qint32 kRefused = 1;

// Booleans are stored as "True" and "False", as the settings load reads them.
QString storeText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// One plain sentence on why the settings cannot be kept, naming the store.
QString faultSentence(const reg::StoreFault &fault)
{
    const QString path = platform::DisplayFileName(reg::StorePath());
    switch (fault.code) {
    case reg::ERROR_ACCESS_DENIED:
        return QStringLiteral("Lystrand cannot save its settings: the settings store \"%1\" "
                              "cannot be written (%2).")
            .arg(path, fault.why);
    case reg::ERROR_LOCK_VIOLATION:
        return QStringLiteral("Lystrand could not save its settings: the settings store \"%1\" "
                              "stayed locked by another program for %2 seconds.")
            .arg(path)
            .arg(reg::BusyTimeout() / 1000.0);
    default:
        return QStringLiteral("Lystrand could not save its settings: the settings store \"%1\" "
                              "failed (%2).")
            .arg(path, fault.why);
    }
}

} // namespace

bool RegExists(const QString &path, const QVariant &def, qint32 type)
{
    try {
        clsRegistry reg;
        reg.Key(path);
        if (reg.KeyExists())
            return true;
        if (!def.isValid() || type == 0)
            return false;
        return RegWrite(path, def, type);
    } catch (const RegError &e) {
        RegShowError(e);
        return false;
    }
}

QVariant RegRead(const QString &path)
{
    try {
        clsRegistry reg;
        reg.Key(path);
        return reg.getValue();
    } catch (const RegError &e) {
        RegShowError(e);
        return QVariant();
    }
}

bool RegWrite(const QString &path, const QVariant &strStore, qint32 RegType)
{
    try {
        clsRegistry reg;
        reg.Key(path);
        // A write the registry refuses (no error raised) is a failure too, not a success.
        if (!reg.setValue(storeText(strStore), RegType))
            throw RegError{kRefused, QStringLiteral("setValue"), QString()};
        return true;
    } catch (const RegError &e) {
        RegShowError(e);
        return false;
    }
}

bool RegDelete(const QString &path)
{
    try {
        clsRegistry reg;
        reg.Key(path);
        // A missing entry counts as deleted; a refusal (a key with subkeys) does not.
        const qint32 rc = reg.delKey();
        if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_FILE_NOT_FOUND)
            throw RegError{kRefused, QStringLiteral("delKey"), QString::number(rc)};
        return true;
    } catch (const RegError &e) {
        RegShowError(e);
        return false;
    }
}

void RegShowError(const RegError &error)
{
    QString text;
    switch (error.number) {
    case regerr::ReadOnlyProperty:
        text = QStringLiteral("Keine Zuweisung möglich");
        break;
    case regerr::InvalidKey:
        text = QStringLiteral("Ungültiger Schlüssel");
        break;
    case regerr::UnknownRoot:
        text = QStringLiteral("Unbekannter Hauptschlüssel");
        break;
    case regerr::CreateFailed:
        text = QStringLiteral("Fehler beim Erstellen eines Schlüssels");
        break;
    case regerr::NotCreated:
        text = QStringLiteral("Schlüssel wird nicht erstellt");
        break;
    case regerr::BadBinary:
        text = QStringLiteral("Falsche Binärdaten");
        break;
    case regerr::CannotRead:
        text = QStringLiteral("Fehler beim Lesen des Schlüssels");
        break;
    default:
        text = QStringLiteral("Unbekannter Fehler");
        break;
    }
    // A store that cannot be written (or stays locked) fails every call the
    // same way: the first such failure says why, the others stay quiet.
    if (const auto fault = reg::LastStoreFault()) {
        if (!reg::ClaimFaultReport(fault->code))
            return;
        text += QStringLiteral("\n\n") + faultSentence(*fault);
    }
    platform::MsgBox(QStringLiteral("Fehler: ") + text);
}

void RegShowSaveRefused()
{
    RegShowError(RegError{kRefused, QStringLiteral("delKey"), QString()});
}
