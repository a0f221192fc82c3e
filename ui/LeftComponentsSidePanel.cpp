/*
 * Builds the left column's captions from localised strings and gives its buttons, toggles and
 * sliders their actions. It publishes itself through gLeftPanel and two editor callbacks, which
 * enable or disable the panel and reset the sliders. Construction also decodes the built-in sample
 * photo into gOriginalImage and calls processImage synchronously. The destructor withdraws the
 * pointer and callbacks only while they still belong to this panel. Layout uses fixed pixel
 * bounds, and its lowest row determines the header's rowsBottom.
 */
#include "ui/LeftComponentsSidePanel.h"

#include "engine/EditingState.h"
#include "engine/EditorCallbacks.h"
#include "engine/ProcessingRun.h"
#include "localisation/StringLookup.h"
#include "resources/BuiltInData.h"
#include "ui/AboutBox.h"
#include "ui/EditorActions.h"

LeftComponentsSidePanel* gLeftPanel = nullptr;

namespace
{
// Section headers, rows and toggles start with a blank: " Image", " Open".
juce::String caption (const wchar_t* key)
{
    return juce::String (formatWideString (L" %s", getLocalisedString (key).c_str()).c_str());
}

// The same lookup without the leading blank; only the Smooth and Tone labels use it.
juce::String plainCaption (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

// Shared by toggle text, ticks, slider thumbs and tracks; the slider background uses the same
// wheat at half this brightness (0.35 against 0.7).
juce::Colour controlColour()
{
    return juce::Colours::wheat.withBrightness (0.7f);
}

void setUpToggle (juce::ToggleButton& toggle, bool isOn)
{
    toggle.setColour (juce::ToggleButton::textColourId, controlColour());
    toggle.setColour (juce::ToggleButton::tickColourId, controlColour());
    // With dontSendNotification, the initial state triggers no click handling.
    toggle.setToggleState (isOn, juce::dontSendNotification);
}

// The value is set before the caller installs the value-change action; the notification is a
// message, so the action still runs once the message loop does.
void setUpSlider (juce::Slider& slider, double value)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // With the wheel disabled, a wheel movement over a slider goes to the enclosing component
    // instead of changing the value.
    slider.setScrollWheelEnabled (false);
    slider.setValue (value, juce::sendNotificationAsync);
    slider.setColour (juce::Slider::thumbColourId, controlColour());
    slider.setColour (juce::Slider::trackColourId, controlColour());
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::wheat.withBrightness (0.35f));
}
} // namespace

LeftComponentsSidePanel::LeftComponentsSidePanel()
    : imageHeader (caption (L"IDS_IMAGE")),
      openButton (caption (L"IDS_OPEN"), openIconPathData, openIconPathDataSize),
      saveButton (caption (L"IDS_SAVE"), saveIconPathData, saveIconPathDataSize),
      viewHeader (caption (L"IDS_VIEW")),
      compareToggle (caption (L"IDS_COMPARE")),
      watermarkToggle (caption (L"IDS_WATERMARK")),
      localEnhanceToggle (caption (L"IDS_LOCALENHANCE")),
      adjustHeader (caption (L"IDS_ADJUST")),
      smoothLabel (plainCaption (L"IDS_SMOOTH")),
      toneLabel (plainCaption (L"IDS_TONE")),
      informationHeader (caption (L"IDS_INFORMATION")),
      feedbackButton (caption (L"IDS_FEEDBACK"), feedbackIconPathData, feedbackIconPathDataSize),
      aboutButton (caption (L"IDS_ABOUT"), aboutIconPathData, aboutIconPathDataSize)
{
    gLeftPanel = this;
    gEditorCallbacks.setLeftPanelEnabled = [this] (bool enabled) { setEnabled (enabled); };
    // Resets to the start-up values that setUpSlider is given below (9 and 1). A slider that
    // already holds its value sends no change notification, so only a slider that moved reaches
    // its handler, and it does so later from the message loop.
    gEditorCallbacks.resetSliders = [this]
    {
        smoothSlider.setValue (9.0, juce::sendNotificationAsync);
        toneSlider.setValue (1.0, juce::sendNotificationAsync);
    };

    // The Feedback row's action is installed by the application, which knows the main window
    // that the feedback form shows.
    openButton.onClick = [] { openImageFile(); };
    saveButton.onClick = [] { saveResultImage(); };
    aboutButton.onClick = [] { showAboutBox(); };

    // Compare and Watermark start on and Local Enhance starts off; each handler receives the whole
    // panel.
    setUpToggle (compareToggle, true);
    compareToggle.onClick = [this] { onCompareToggled (*this); };

    setUpToggle (watermarkToggle, true);
    watermarkToggle.onClick = [this] { onWatermarkToggled (*this); };

    setUpToggle (localEnhanceToggle, false);
    localEnhanceToggle.onClick = [this] { onLocalEnhanceToggled (*this); };

    setUpSlider (smoothSlider, 9.0);
    smoothSlider.onValueChange = [this] { onSmoothChanged (*this); };

    setUpSlider (toneSlider, 1.0);
    toneSlider.onValueChange = [this] { onToneChanged (*this); };

    const std::initializer_list<juce::Component*> children {
        &logo, &imageHeader, &openButton, &saveButton, &viewHeader, &compareToggle, &watermarkToggle,
        &localEnhanceToggle, &adjustHeader, &smoothLabel, &toneLabel, &smoothSlider, &toneSlider,
        &informationHeader, &feedbackButton, &aboutButton
    };

    for (auto* child : children)
        addAndMakeVisible (child);

    // The framework's own JPEG loader decodes the built-in photo.
    gOriginalImage = juce::ImageCache::getFromMemory (samplePhoto, (int) samplePhotoSize);

    // The first run, synchronously: the photo is processed before the window is shown.
    processImage();
}

LeftComponentsSidePanel::~LeftComponentsSidePanel()
{
    // Only the panel that is still published withdraws itself, so destroying a stale panel never
    // clears a newer panel's pointer or callbacks.
    if (gLeftPanel == this)
    {
        gLeftPanel = nullptr;
        gEditorCallbacks.setLeftPanelEnabled = nullptr;
        gEditorCallbacks.resetSliders = nullptr;
    }
}

void LeftComponentsSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
}

// Fixed bounds: the panel's own size does not enter.
void LeftComponentsSidePanel::resized()
{
    // Rows are 35 pixels high and headers 40. Toggles and labels are indented by 20 pixels,
    // sliders by 15.
    logo.setBounds (0, 20, 200, 100);
    imageHeader.setBounds (0, 130, 180, 40);
    openButton.setBounds (0, 170, 180, 35);
    saveButton.setBounds (0, 205, 180, 35);
    viewHeader.setBounds (0, 270, 180, 40);
    compareToggle.setBounds (20, 310, 180, 35);
    watermarkToggle.setBounds (20, 345, 180, 35);
    localEnhanceToggle.setBounds (20, 380, 180, 35);
    adjustHeader.setBounds (0, 445, 180, 40);
    smoothLabel.setBounds (20, 485, 180, 35);
    smoothSlider.setBounds (15, 520, 180, 35);
    toneLabel.setBounds (20, 555, 180, 35);
    toneSlider.setBounds (15, 590, 180, 35);
    informationHeader.setBounds (0, 655, 180, 40);
    feedbackButton.setBounds (0, 695, 180, 35);
    // This row ends at 730 + 35 = 765, which is the header's rowsBottom; that constant must follow
    // any change to the rows.
    aboutButton.setBounds (0, 730, 180, 35);
}
