#include "app/Keyboard.h"

#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "filelist/ListRefresh.h"
#include "platform/MessageBox.h"

#include <exception>

void Form_KeyDown(frmLystrand &f, int keyCode, int /*shift*/)
{
    ProgramState &st = f.st;
    try {
        switch (keyCode) {
        case vbKeyReturn:
        case vbKeyF5:
            FillFileGrid(f, st.strCurDir);
            break;
        case vbKeyF6:
            GridAutoSize(f);
            break;
        case vbKeyEscape:
            st.bGoOn = false;
            break;
        default:
            break;
        }
        if (f.Closed())
            return;
        const QString &suffix = NoTreeSaveSuffix();
        if (keyCode == vbKeyEscape) {
            st.bNoTreeSave = true;
            if (!st.strStatus.contains(suffix)) {
                st.strStatus += suffix;
                f.SetStatusBarText(st.strStatus);
            }
        } else {
            st.bNoTreeSave = false;
            if (st.strStatus.contains(suffix)) {
                st.strStatus.chop(suffix.size());
                f.SetStatusBarText(st.strStatus);
            }
        }
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.Form_KeyDown : ") +
                         QString::fromUtf8(e.what()) + QStringLiteral(" : ") +
                         QString::number(keyCode));
    }
}
