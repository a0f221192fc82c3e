#pragma once

#include "ui/FaceListComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The right column of the editor: the Locate Faces toggle above the face list.
class RightComponentsSidePanel : public juce::Component
{
public:
    RightComponentsSidePanel();
    ~RightComponentsSidePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ToggleButton locateFacesToggle;
    FaceListComponent faceList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightComponentsSidePanel)
};

// The panel's two children, for the processing run and the editor actions; null while no
// panel exists.
extern FaceListComponent* gFaceList;
extern juce::ToggleButton* gLocateFacesToggle;
