/*
 * Turns Qt key codes into the platform's virtual key codes and runs the window's key actions on
 * them. frmLystrand's application-wide key filter calls VbKeyCode and then Form_KeyDown once per
 * key press in its window. Form_KeyDown changes ProgramState through ListControls, and the
 * no-tree-save flag and its status suffix follow whether the last key was Esc.
 */
#include "app/Keyboard.h"

#include "app/ProgramState.h"
#include "app/StatusText.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "platform/MessageBox.h"

#include <QString>

#include <exception>

int VbKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    // Function keys are consecutive in both schemes, so Key_F3 gives 112 + 2 = 114.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // Every other key keeps only its low 16 bits, so a Latin-1 character keeps its own value.
    return qtKey & 0xffff;
}

void Form_KeyDown(ListControls &list, int keyCode, int /*shift*/)
{
    ProgramState &st = list.st;
    try {
        switch (keyCode) {
        case vbKeyReturn:
        case vbKeyF5:
            FillFileGrid(list, st.strCurDir);
            break;
        case vbKeyF6:
            GridAutoSize(list.grid);
            break;
        case vbKeyEscape:
            st.bGoOn = false;
            break;
        default:
            break;
        }
        // Once the window has closed, the flag and the status text are left as they are.
        if (list.closed())
            return;
        const QString &suffix = NoTreeSaveSuffix();
        // Esc appends the suffix only once, however often it is pressed; any other key clears the
        // flag and chops the suffix off the end of strStatus.
        if (keyCode == vbKeyEscape) {
            st.bNoTreeSave = true;
            if (!st.strStatus.contains(suffix)) {
                st.strStatus += suffix;
                list.status.SetStatusBarText(st.strStatus);
            }
        } else {
            st.bNoTreeSave = false;
            if (st.strStatus.contains(suffix)) {
                st.strStatus.chop(suffix.size());
                list.status.SetStatusBarText(st.strStatus);
            }
        }
    } catch (const std::exception &e) {
        // The message carries the key code, so the failing key can be told apart.
        platform::MsgBox(QStringLiteral("frmLystrand.Form_KeyDown : ") +
                         QString::fromUtf8(e.what()) + QStringLiteral(" : ") +
                         QString::number(keyCode));
    }
}
