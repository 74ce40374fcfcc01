#pragma once

struct ListControls;

// Key codes of the keys the program reacts to (the platform's virtual key codes).
constexpr int vbKeyReturn = 13;
constexpr int vbKeyEscape = 27;
constexpr int vbKeyF5 = 116;
constexpr int vbKeyF6 = 117;
// Maps a Qt key to such a code (other keys map to codes of their own).
int VbKeyCode(int qtKey);

// The window's key handling, seeing every key before the focused control:
// Enter and F5 list again, F6 fits the columns, Esc stops long work and marks
// the tree as not to be saved.
void Form_KeyDown(ListControls &list, int keyCode, int shift);
