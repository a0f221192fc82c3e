#pragma once

// The alerts of the Open action, which the editor gives the engine through its callbacks; both
// run on the message thread.

// "Invalid Image": a photo that cannot be opened. Returns at once; the alert stays up until the
// user dismisses it.
void showInvalidImageAlert();

// Asks, in a modal alert in the UI language, whether to go on with a reduced copy of a photo
// too large for this machine; true for yes.
bool askToOpenReducedCopy();
