/*
 * Sets the program state as a user's ticks would, then lists a folder through the same grid fill
 * the window uses.
 */
#include "support/ListWindow.h"

#include "filelist/ListRefresh.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace testsupport {

ListWindow::ListWindow(int options)
{
    // Blockers stop setChecked from emitting toggled signals, so only the state set here takes
    // effect.
    const QSignalBlocker b1(f.chkShowFiles), b2(f.chkShowDirs);
    st.bShowFiles = true;
    f.chkShowFiles->setChecked(true);
    if (options & DirsToo) {
        st.bShowDirs = true;
        f.chkShowDirs->setChecked(true);
    }
    if (!(options & Hidden))
        f.show();
}

void ListWindow::list(const QString &folder)
{
    st.strCurDir = folder;
    FillFileGrid(f.List(), folder);
}

} // namespace testsupport
