#include "ui/FileDialogBlock.h"

namespace
{
// Blocks are made and ended on the message thread only, so a plain count is enough.
int blocksInPlace = 0;
}

// Takes no room and draws nothing: it exists only to be the modal component, so that every
// other component of the window counts as blocked.
class FileDialogBlock::Blocker : public juce::Component
{
public:
    Blocker()
    {
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (true);
    }

    // Keys for the blocked window come here and end here.
    bool keyPressed (const juce::KeyPress&) override { return true; }

    // Nothing to raise or sound: the dialog is another program's window, and raising ours on a
    // click would only hide it.
    void inputAttemptWhenModal() override {}
};

FileDialogBlock::FileDialogBlock (juce::Component& partOfTheWindow)
    : blocker (std::make_unique<Blocker>()),
      focusBefore (juce::Component::getCurrentlyFocusedComponent())
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Component's own method: the framework's windows want no children but their content, and
    // this one has no size and no look.
    auto* window = partOfTheWindow.getTopLevelComponent();
    window->juce::Component::addAndMakeVisible (blocker.get());
    blocker->enterModalState (true);
    ++blocksInPlace;
}

FileDialogBlock::~FileDialogBlock()
{
    JUCE_ASSERT_MESSAGE_THREAD
    --blocksInPlace;
    blocker->exitModalState (0);

    if (auto* parent = blocker->getParentComponent())
        parent->removeChildComponent (blocker.get());

    // The block took the keyboard focus; the user goes on typing where they were.
    if (focusBefore != nullptr && focusBefore->isShowing())
        focusBefore->grabKeyboardFocus();
}

bool FileDialogBlock::isActive()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return blocksInPlace > 0;
}
