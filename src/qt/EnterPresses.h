#pragma once

class QAbstractButton;

// Enter (either key) on the focused `button` presses it, as Space does, as
// the focused button of a dialog is pressed. Only the button's own key
// presses count: Enter in a text box stays the box's. Nothing about the
// button's look changes, which a default button's would.
void PressOnEnter(QAbstractButton &button);
