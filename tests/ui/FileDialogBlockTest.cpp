#include "ui/FileDialogBlock.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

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

// Gives a control the keyboard focus. The tests share one X display, where another test's window
// may hold the focus for a moment: the grab is made again until the window has it (2 s at most).
bool takesKeyboardFocus (juce::Component& control)
{
    return pumpMessagesUntil ([&control]
                              {
                                  control.grabKeyboardFocus();
                                  return control.hasKeyboardFocus (false);
                              },
                              2000);
}
} // namespace

TEST (FileDialogBlock, theKeyboardFocusGoesBackToWhereItWasWhenTheBlockEnds)
{
    TwoControlWindow window;
    pumpMessages (50);

    for (auto* focused : { static_cast<juce::Component*> (&window.first), static_cast<juce::Component*> (window.second.get()) })
    {
        SCOPED_TRACE (focused == &window.first ? "first" : "second");
        ASSERT_TRUE (takesKeyboardFocus (*focused));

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
    ASSERT_TRUE (takesKeyboardFocus (*window.second));

    {
        const FileDialogBlock block (window.content);
        window.second.reset();
    }

    // Nothing dangling was focused; the window still takes the focus afterwards.
    EXPECT_FALSE (FileDialogBlock::isActive());
    EXPECT_TRUE (takesKeyboardFocus (window.first));
}
