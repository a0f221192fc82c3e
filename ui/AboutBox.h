#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows the About box modally; returns once it has been closed.
void showAboutBox();

// The OK button's action: ends the modal state of the alert window that hosts the button.
void onAboutOkClicked (juce::Component& okButton);

// The About box's content, 500 x 500 where the screen has room: the read-only About text above a
// centred OK button.
// It paints nothing, so the alert window's background shows around its children.
class AboutComponent : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override;

    void resized() override;

    juce::TextEditor textField;
    juce::TextButton okButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
