#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Keeps a window from reacting while a file dialog is up. The desktop's dialog (zenity or kdialog)
// is another program, and FileDialog goes on dispatching events while it runs, with no modal
// state of its own: without this the editor would take clicks, wheel steps and keys, start a
// second run or quit underneath the dialog. While the block exists an empty modal component in
// the window turns every mouse, wheel and key event for the window, its title bar included, away.
// When the block ends, the keyboard focus goes back to the component that had it, if it is still
// there. Blocks are made, ended and asked about on the message thread only.
class FileDialogBlock
{
public:
    // Blocks the window that holds the given component.
    explicit FileDialogBlock (juce::Component& partOfTheWindow);
    ~FileDialogBlock();

    // True while a block exists. A close request of the window manager reaches the window
    // without passing the modal state, so the window asks this itself.
    static bool isActive();

private:
    class Blocker;
    std::unique_ptr<Blocker> blocker;
    juce::Component::SafePointer<juce::Component> focusBefore;

    JUCE_DECLARE_NON_COPYABLE (FileDialogBlock)
};
