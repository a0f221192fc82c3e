#include "ui/FileDialogBlock.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using testing_support::pumpMessages;

namespace
{
// A window on the desktop holding two controls that take the keyboard focus.
struct TwoControlWindow : juce::DocumentWindow
{
    TwoControlWindow() : juce::DocumentWindow ("File dialog block test", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        content.addAndMakeVisible (first);
        content.addAndMakeVisible (*second);
        first.setBounds (10, 10, 200, 24);
        second->setBounds (10, 40, 200, 24);
        content.setSize (300, 100);
        setContentNonOwned (&content, true);
        setVisible (true);
    }

    ~TwoControlWindow() override { clearContentComponent(); }

    juce::Component content;
    juce::TextEditor first;
    std::unique_ptr<juce::TextEditor> second = std::make_unique<juce::TextEditor>();
};
} // namespace

TEST (FileDialogBlock, theKeyboardFocusGoesBackToWhereItWasWhenTheBlockEnds)
{
    TwoControlWindow window;
    pumpMessages (50);

    for (auto* focused : { static_cast<juce::Component*> (&window.first), static_cast<juce::Component*> (window.second.get()) })
    {
        SCOPED_TRACE (focused == &window.first ? "first" : "second");
        focused->grabKeyboardFocus();
        ASSERT_TRUE (focused->hasKeyboardFocus (false));

        {
            const FileDialogBlock block (window.content);
            EXPECT_TRUE (FileDialogBlock::isActive());
            EXPECT_FALSE (focused->hasKeyboardFocus (false)) << "the block did not take the keys";
            pumpMessages (20);
        }

        EXPECT_FALSE (FileDialogBlock::isActive());
        EXPECT_TRUE (focused->hasKeyboardFocus (false));
    }
}

TEST (FileDialogBlock, aFocusedComponentThatWentMeanwhileIsNotFocusedAgain)
{
    TwoControlWindow window;
    pumpMessages (50);
    window.second->grabKeyboardFocus();
    ASSERT_TRUE (window.second->hasKeyboardFocus (false));

    {
        const FileDialogBlock block (window.content);
        window.second.reset();
    }

    // Nothing dangling was focused; the window still takes the focus afterwards.
    EXPECT_FALSE (FileDialogBlock::isActive());
    window.first.grabKeyboardFocus();
    EXPECT_TRUE (window.first.hasKeyboardFocus (false));
}
