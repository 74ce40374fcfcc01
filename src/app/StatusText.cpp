/*
 * Sends strStatus to the caption while the window is minimised (iWindowState 1) and to the status
 * bar otherwise; only ShowStatus puts back the normal caption.
 */
#include "app/StatusText.h"

#include "app/ProgramState.h"

void ShowStatus(const ProgramState &st, StatusOutput &out)
{
    if (st.iWindowState == 1) {
        out.SetCaption(st.strStatus);
    } else {
        out.SetCaption(NormalCaption());
        out.SetStatusBarText(st.strStatus);
    }
}

void ShowStatusProgress(const ProgramState &st, StatusOutput &out)
{
    if (st.iWindowState == 1)
        out.SetCaption(st.strStatus);
    else
        out.SetStatusBarText(st.strStatus);
}
