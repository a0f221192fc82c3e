#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A caption that only paints itself: the side panel's section headers and slider captions.
class StaticTextHeaderComponent : public juce::Component
{
public:
    explicit StaticTextHeaderComponent (juce::String caption);
    ~StaticTextHeaderComponent() override;

    void paint (juce::Graphics& g) override;

    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StaticTextHeaderComponent)
};
