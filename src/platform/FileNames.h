#pragma once

// File names are bytes. Inside the program a path travels as a QString in which
// every byte that is not part of valid UTF-8 stands as one lone low surrogate
// U+DC80..U+DCFF (the byte plus 0xDC00). Valid UTF-8 never decodes to a lone
// surrogate, so the mapping is exact both ways and two different names never
// meet in the same text. Anything that touches the file system turns the text
// back into bytes with EncodeFileName; anything a person sees or a text output
// carries goes through DisplayFileName, which shows each such byte as U+FFFD
// (as the desktop's own display names do). Never go from display text back to
// a path.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// Bytes as the file system gave them -> the program's exact text form.
QString DecodeFileName(QByteArrayView bytes);
// The exact text form -> the bytes on disk (inverse of DecodeFileName).
QByteArray EncodeFileName(const QString &name);
// True when the text holds a byte that was not valid UTF-8.
bool HasForeignBytes(const QString &name);
// Text for the eye: each such byte becomes U+FFFD. Valid names come back unchanged.
QString DisplayFileName(const QString &name);
// The same, straight from bytes.
QString DisplayFileName(QByteArrayView bytes);

// Checks on the exact path (symbolic links followed): a folder, a regular file.
bool IsFolderPath(const QString &path);
bool IsFilePath(const QString &path);

} // namespace platform
