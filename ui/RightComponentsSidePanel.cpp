#include "ui/RightComponentsSidePanel.h"

#include "localisation/StringLookup.h"
#include "ui/EditorActions.h"

FaceListComponent* gFaceList = nullptr;
juce::ToggleButton* gLocateFacesToggle = nullptr;

namespace
{
const juce::Colour panelBackground { 0xff1e1e1e };
constexpr int panelWidth = 180;
constexpr int toggleWidth = 144;
constexpr int toggleHeight = 100;
} // namespace

RightComponentsSidePanel::RightComponentsSidePanel()
    : locateFacesToggle (juce::String (getLocalisedString (L"IDS_LOCATE_FACES").c_str()))
{
    gFaceList = &faceList;

    addAndMakeVisible (faceList);
    addAndMakeVisible (locateFacesToggle);

    gLocateFacesToggle = &locateFacesToggle;

    const auto controlColour = juce::Colours::wheat.withBrightness (0.7f);
    locateFacesToggle.setColour (juce::ToggleButton::textColourId, controlColour);
    locateFacesToggle.setColour (juce::ToggleButton::tickColourId, controlColour);

    locateFacesToggle.onClick = [this] { onLocateFacesToggled (*this); };
}

RightComponentsSidePanel::~RightComponentsSidePanel()
{
    // A run still under way must not reach the destroyed children.
    if (gFaceList == &faceList)
        gFaceList = nullptr;
    if (gLocateFacesToggle == &locateFacesToggle)
        gLocateFacesToggle = nullptr;
}

void RightComponentsSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void RightComponentsSidePanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    locateFacesToggle.setBounds (width - toggleWidth, 0, toggleWidth, toggleHeight);
    faceList.setBounds (width - panelWidth, toggleHeight, panelWidth, height - toggleHeight);
}
