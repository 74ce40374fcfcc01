#pragma once

// A main window as a test of the list uses it: "files" ticked (and "dirs"
// too when asked), shown unless asked not to, and a list made as a click on
// a folder makes it.

#include "app/ProgramState.h"
#include "app/frmLystrand.h"

#include <QString>

namespace testsupport {

struct ListWindow
{
    enum Options { FilesOnly = 0, DirsToo = 1, Hidden = 2 };
    explicit ListWindow(int options = FilesOnly);
    void list(const QString &folder);

    ProgramState st;
    frmLystrand f{st};
};

} // namespace testsupport
