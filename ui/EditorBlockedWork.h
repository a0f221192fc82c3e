#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs work on a thread of its own while the calling (message) thread goes on dispatching: the
// window repaints and timers fire, but the window that holds partOfTheWindow takes no input, as
// while a file dialog is up (FileDialogBlock). So nothing the user could start changes what the
// work reads. Returns when the work has ended; an exception it threw is rethrown here. Without a
// component nothing is blocked; when no thread can be started the work runs here.
void runWithEditorBlocked (juce::Component* partOfTheWindow, const std::function<void()>& work);
