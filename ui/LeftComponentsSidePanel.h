#pragma once

#include "ui/StaticTextHeaderComponent.h"
#include "ui/TavikLogoComponent.h"
#include "ui/TextShapeComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's left column: the logo, the Open and Save rows, the view toggles, the Smooth and
// Tone sliders and the Feedback and About rows. Building it loads the sample photo and runs the
// first processing run.
class LeftComponentsSidePanel : public juce::Component
{
public:
    LeftComponentsSidePanel();
    ~LeftComponentsSidePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The bottom of the lowest row, the About row: the height the panel needs to show them all.
    static constexpr int rowsBottom = 765;

    // Declared in the order of construction, of z-order and, reversed, of destruction.
    TavikLogoComponent logo;
    StaticTextHeaderComponent imageHeader;
    TextShapeComponent openButton;
    TextShapeComponent saveButton;
    StaticTextHeaderComponent viewHeader;
    juce::ToggleButton compareToggle;
    juce::ToggleButton watermarkToggle;
    juce::ToggleButton localEnhanceToggle;
    StaticTextHeaderComponent adjustHeader;
    StaticTextHeaderComponent smoothLabel;
    StaticTextHeaderComponent toneLabel;
    juce::Slider smoothSlider;
    juce::Slider toneSlider;
    StaticTextHeaderComponent informationHeader;
    TextShapeComponent feedbackButton;
    TextShapeComponent aboutButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftComponentsSidePanel)
};

// The one left panel while it exists; processing runs disable and re-enable it through this.
extern LeftComponentsSidePanel* gLeftPanel;
