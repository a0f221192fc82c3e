/*
 * Builds the right column and publishes its face list and Locate Faces toggle through gFaceList,
 * gLocateFacesToggle and four editor callbacks. Through these, processing code can repaint or
 * reload the list, enable the toggle and switch it off. The destructor withdraws each of them only
 * while it still points at this panel's child. Both children are laid out against the panel's
 * right edge.
 */
#include "ui/RightComponentsSidePanel.h"

#include "engine/EditorCallbacks.h"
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
    gEditorCallbacks.repaintFaceList = [this] { faceList.repaint(); };
    gEditorCallbacks.refreshFaceList = [this]
    {
        // updateContent makes the list box query its row count again before the repaint, which
        // matters whenever rows are added or removed.
        faceList.listBox.updateContent();
        faceList.repaint();
    };

    addAndMakeVisible (faceList);
    addAndMakeVisible (locateFacesToggle);

    gLocateFacesToggle = &locateFacesToggle;
    gEditorCallbacks.setLocateFacesToggleEnabled = [this] (bool enabled) { locateFacesToggle.setEnabled (enabled); };
    gEditorCallbacks.switchLocateFacesOff = [this]
    {
        // With dontSendNotification, switching the toggle off from code does not run its onClick
        // handler.
        locateFacesToggle.setToggleState (false, juce::dontSendNotification);
    };

    const auto controlColour = juce::Colours::wheat.withBrightness (0.7f);
    locateFacesToggle.setColour (juce::ToggleButton::textColourId, controlColour);
    locateFacesToggle.setColour (juce::ToggleButton::tickColourId, controlColour);

    locateFacesToggle.onClick = [this] { onLocateFacesToggled (*this); };
}

RightComponentsSidePanel::~RightComponentsSidePanel()
{
    // A run still under way must not reach the destroyed children.
    if (gFaceList == &faceList)
    {
        gFaceList = nullptr;
        gEditorCallbacks.repaintFaceList = nullptr;
        gEditorCallbacks.refreshFaceList = nullptr;
    }

    if (gLocateFacesToggle == &locateFacesToggle)
    {
        gLocateFacesToggle = nullptr;
        gEditorCallbacks.setLocateFacesToggleEnabled = nullptr;
        gEditorCallbacks.switchLocateFacesOff = nullptr;
    }
}

void RightComponentsSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void RightComponentsSidePanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    // For a 180-pixel-wide panel, the 144-wide toggle starts at x = 36, and the list fills the
    // full width below y = 100.
    locateFacesToggle.setBounds (width - toggleWidth, 0, toggleWidth, toggleHeight);
    faceList.setBounds (width - panelWidth, toggleHeight, panelWidth, height - toggleHeight);
}
