#pragma once

#include "ui/LeftComponentsSidePanel.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/ZoomedImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's content: the two side panels and, between them, either one large view of
// the result or the original and the result side by side.
class MainComponent : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void showSingleView();
    void showCompareView();

    // Construction order: the right panel publishes the face list and the toggle that the left
    // panel's start-up run uses.
    RightComponentsSidePanel rightPanel;
    ZoomedImageComponent singleView;
    ZoomedImageComponent compareLeftView;
    ZoomedImageComponent compareRightView;
    LeftComponentsSidePanel leftPanel;

    // The left panel's rows need more height than a laptop screen leaves the editor: the panel
    // scrolls in this, over the gap beside it, so that the scroll bar covers none of its rows.
    juce::Viewport leftPanelViewport;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
