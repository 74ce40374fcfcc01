#pragma once

// What assistive technology and the keyboard need from the main window beyond
// the controls' own defaults.

class QToolBar;
class QWidget;

// Tells assistive technology that the widget's shown text (its accessible
// name) changed, so a screen reader can speak the new text.
void AnnounceTextChange(QWidget *widget);

// Lets the keyboard reach every button of the toolbar: Tab stops on each
// button, Space presses it, and Down, Alt+Down or F4 opens a button's menu.
void MakeToolbarKeyboardReachable(QToolBar *bar);

class QAction;
class QKeySequence;

// Gives a toolbar command a shortcut: the menu entry that does what the
// button does carries it (so the menu shows it, and it works only while the
// button can be used), and the button's tooltip names it.
void AddShortcut(QAction *button, QAction *entry, const QKeySequence &keys);
