#include "platform/MessageBox.h"

#include "platform/FileNames.h"
#include "platform/MousePointer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

namespace platform {

namespace {
MsgBoxHook &hook()
{
    static MsgBoxHook h;
    return h;
}
QPointer<QWidget> &parentWidget()
{
    static QPointer<QWidget> p;
    return p;
}
} // namespace

void SetMsgBoxHook(MsgBoxHook h)
{
    hook() = std::move(h);
}

void SetMsgBoxParent(QWidget *parent)
{
    parentWidget() = parent;
}

void MsgBox(const QString &text, MsgIcon icon, const QString &title)
{
    // A path in the text shows as everywhere else: bytes that are not UTF-8 as U+FFFD.
    const MsgBoxCall call{DisplayFileName(text), icon,
                          title.isEmpty() ? QStringLiteral("Lystrand") : title};
    if (hook()) {
        hook()(call);
        return;
    }
    // Without a window (the command-line lister) the message goes to stderr.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fputs((call.text + u'\n').toUtf8().constData(), stderr);
        return;
    }
    QMessageBox box(parentWidget());
    box.setWindowTitle(call.title);
    box.setText(call.text);
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // The busy pointer must not hide the box's button while the user reads it.
    PointerOverride keepArrow(Pointer::Default);
    box.exec();
}

} // namespace platform
