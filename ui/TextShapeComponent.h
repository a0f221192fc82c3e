#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A clickable row of the side panel: an icon and a caption that light up under the pointer.
class TextShapeComponent : public juce::Component
{
public:
    // The path data is read here only; the caller keeps it.
    TextShapeComponent (juce::String caption, const void* pathData, size_t pathDataSize);
    ~TextShapeComponent() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

    // The row's action, run on the message thread when the row is clicked.
    std::function<void()> onClick;
    juce::Path icon;
    juce::String text;
    bool isHovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextShapeComponent)
};
