#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Critical };

// The program's one message box: modal, OK button only. Without a title of
// its own it carries the program's title "Lystrand".
void MsgBox(const QString &text, MsgIcon icon = MsgIcon::None, const QString &title = QString());

// Tests replace the dialog: the hook receives what would have been shown
// (title already defaulted) and returns when the "user" has answered.
struct MsgBoxCall
{
    QString text;
    MsgIcon icon;
    QString title;
};
using MsgBoxHook = std::function<void(const MsgBoxCall &)>;
void SetMsgBoxHook(MsgBoxHook hook);

// The owner window of message boxes (the main window once it exists).
void SetMsgBoxParent(QWidget *parent);

} // namespace platform
