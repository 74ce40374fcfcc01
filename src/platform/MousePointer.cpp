#include "platform/MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

namespace {
Pointer g_pointer = Pointer::Default;

Qt::CursorShape shapeOf(Pointer p)
{
    switch (p) {
    case Pointer::Busy:
        return Qt::BusyCursor;
    case Pointer::SizeWestEast:
        return Qt::SplitHCursor;
    case Pointer::Default:
        break;
    }
    return Qt::ArrowCursor;
}
} // namespace

void SetPointer(Pointer p)
{
    // Work done without a window (the command-line lister) has no pointer to change.
    if (p == g_pointer || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Qt keeps a stack of override cursors; the program wants one setting, so
    // at most one override is ever on the stack.
    if (g_pointer == Pointer::Default)
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(p)));
    else if (p == Pointer::Default)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(p)));
    g_pointer = p;
}

Pointer CurrentPointer()
{
    return g_pointer;
}

PointerOverride::PointerOverride(Pointer p) : saved_(g_pointer)
{
    SetPointer(p);
}

PointerOverride::~PointerOverride()
{
    SetPointer(saved_);
}

} // namespace platform
