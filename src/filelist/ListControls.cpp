/*
 * Sets the busy flag, then enables or disables each control in lockedWhileBusy in list order, all
 * under a busy pointer.
 */
#include "filelist/ListControls.h"

#include "app/ProgramState.h"
#include "platform/MousePointer.h"

#include <QWidget>

void SetBusy(ListControls &list, bool busy)
{
    platform::SetPointer(platform::Pointer::Busy);
    list.st.bBusy = busy;
    for (QWidget *w : std::as_const(list.lockedWhileBusy))
        w->setEnabled(!busy);
    platform::SetPointer(platform::Pointer::Default);
}
