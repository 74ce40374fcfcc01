#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;
struct ListControls;

// What the output toolbar's commands work with besides the list.
struct ToolbarContext
{
    ListControls &list;
    // The dialogs' parent; the keyboard focus in it comes back after an output.
    QWidget &window;
    // The status bar's text as shown, which the outputs carry as their title.
    std::function<QString()> statusBarText;
    // Shows the Info window.
    std::function<void()> showInfo;
};

// The output toolbar: a click on a button, and on an entry of a button's
// drop-down menu. Both dispatch on the exact, case-sensitive key.
void Toolbar1_ButtonClick(ToolbarContext &c, QAction *button);
void Toolbar1_ButtonMenuClick(ToolbarContext &c, QAction *entry);
