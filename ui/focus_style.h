#pragma once
// The desktop's style, with one addition: a push button that has the keyboard's focus
// shows a frame inside its edge. Some styles (Fusion among them) draw the focused button
// exactly like the dialog's default button, so a keyboard user moving onto OK would see
// nothing change.

// Puts the style in place for the whole program; a second call changes nothing.
void ShowKeyboardFocusOnButtons();
