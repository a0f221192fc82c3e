#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The logo at the top of the left panel: the built-in logo shape, filled.
class TavikLogoComponent : public juce::Component
{
public:
    TavikLogoComponent();
    ~TavikLogoComponent() override;

    void paint (juce::Graphics& g) override;

    juce::Path logoPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavikLogoComponent)
};
