#pragma once

// One-call access to single registry entries. Every call builds its own
// clsRegistry, catches whatever it raises, shows it as "Fehler: " and a
// German text, and returns a failure value; no error reaches the caller.

#include "settings/clsRegistry.h"

#include <QString>
#include <QVariant>

// True when the entry exists, or has just been created with the default
// (only when a default is given and the type is not 0).
bool RegExists(const QString &path, const QVariant &def = QVariant(), qint32 type = 0);
// The value's text; an empty (invalid) variant after a failure.
QVariant RegRead(const QString &path);
// True when the value was written.
bool RegWrite(const QString &path, const QVariant &strStore, qint32 RegType);
// True when the entry is gone; a missing value under an existing key is no failure,
// a key that still has subkeys is.
bool RegDelete(const QString &path);
// Shows "Fehler: " and the text chosen by the error's number. When the store
// itself refused the call, a sentence naming it and the reason follows, and
// later failures of that same cause show nothing in this run.
void RegShowError(const RegError &error);
// What a save shows when the store refuses to begin it (the message of its
// first step, a delete, with the store's reason).
void RegShowSaveRefused();
