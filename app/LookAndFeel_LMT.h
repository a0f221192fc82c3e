#pragma once

#include "app/TavikVellLumettaApplication.h"

// The main window's look: the framework's dark V4 look with title-bar buttons of our own.
class TavikVellLumettaApplication::LookAndFeel_LMT : public juce::LookAndFeel_V4
{
public:
    LookAndFeel_LMT() = default;
    ~LookAndFeel_LMT() override;

    // Close (4), minimise (1) and maximise (2) buttons; null for any other type.
    juce::Button* createDocumentWindowButton (int buttonType) override;

    // The colour of the title-bar buttons' shapes.
    static juce::Colour buttonColour();

private:
    JUCE_DECLARE_NON_COPYABLE (LookAndFeel_LMT)
};
