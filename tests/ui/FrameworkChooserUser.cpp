/*
 * A 20 ms timer watches for a showing FileChooserDialogBox as the front modal component. On the
 * first tick that finds a new one, it records it and runs the optional action, then either cancels
 * it or points its browser at the file. On later ticks it clicks the OK button once that is
 * enabled.
 */
#include "tests/ui/FrameworkChooserUser.h"

#include <gtest/gtest.h>

namespace
{
// Depth-first search that returns the first descendant of the wanted type accepted by the
// predicate, or null if there is none; an empty predicate accepts any descendant of that type.
template <typename Wanted>
Wanted* findDescendant (juce::Component& parent, const std::function<bool (Wanted&)>& matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child); wanted != nullptr && (! matches || matches (*wanted)))
            return wanted;

        if (auto* found = findDescendant<Wanted> (*child, matches))
            return found;
    }

    return nullptr;
}
} // namespace

FrameworkChooserUser::FrameworkChooserUser (const juce::File& fileToChoose, std::function<void()> whileUp)
    : choice (fileToChoose), actionWhileUp (std::move (whileUp))
{
    startTimer (20);
}

FrameworkChooserUser::~FrameworkChooserUser()
{
    stopTimer();
}

void FrameworkChooserUser::timerCallback()
{
    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

    if (box == nullptr || ! box->isShowing())
        return;

    // Each chooser is answered once; its OK button waits until the chooser's list has read the
    // folder and taken the name.
    if (box != answering.getComponent())
    {
        answering = box;
        ++timesShown;
        title = box->getName();

        if (actionWhileUp)
            actionWhileUp();

        // An empty file means cancel: the chooser ends with result 0 and no button is clicked.
        if (choice == juce::File())
        {
            box->exitModalState (0);
            return;
        }

        auto* browser = findDescendant<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        browser->setRoot (choice.getParentDirectory());
        browser->setFileName (choice.getFileName());
        verb = browser->getActionVerb();
        clicked = false;
        return;
    }

    // The OK button is found by caption, as the text button showing the action verb noted when the
    // chooser was first seen.
    auto* ok = findDescendant<juce::TextButton> (*box, [this] (juce::TextButton& b) { return b.getButtonText() == verb; });
    ASSERT_NE (ok, nullptr);

    // clicked stops a second click if the same chooser is still up on a later tick.
    if (! clicked && ok->isEnabled())
    {
        clicked = true;
        ok->triggerClick();
    }
}
