/*
 * Tests the left side panel. They check that its sixteen children sit in member order at fixed
 * bounds with their captions, and that controls start with the settings' values and colours. They
 * check that building it publishes it, loads a sample photo and composes a result, and that queued
 * start-up slider notifications run smooth before tone. They also cover toggles updating their
 * globals and painting when enabled and disabled. The fixture builds the right panel and views
 * before the panel, and TearDown restores the globals the tests change.
 */
#include "ui/LeftComponentsSidePanel.h"

#include "engine/EditingState.h"
#include "tests/support/TestHelpers.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/ZoomedImageComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The panel's fill; uncovered spots in a snapshot must match it exactly.
const juce::Colour panelBackground { 0xff1e1e1e };
// Expected for toggle text and ticks, slider thumbs and tracks, and the enabled Open caption.
const juce::Colour controlColour = juce::Colours::wheat.withBrightness (0.7f);

// The panel with what it finds around it in the editor: the right panel built before it and the
// three views published after it, so that the slider actions have views to update.
class LeftPanelTest : public testing::Test
{
protected:
    // The views are published only after the panel is constructed, yet its start-up slider
    // notifications, which arrive later through the message loop, find them in place.
    void SetUp() override
    {
        rightPanel = std::make_unique<RightComponentsSidePanel>();
        for (auto& view : views)
            view = std::make_unique<ZoomedImageComponent>();

        panel = std::make_unique<LeftComponentsSidePanel>();
        panel->setSize (200, 800);

        gSingleView = views[0].get();
        gCompareLeftView = views[1].get();
        gCompareRightView = views[2].get();
    }

    // The panel is reset first, which clears gLeftPanel, and the view globals are nulled before
    // the views go. The weights return to 0.9 and 0.1, the values the start-up actions leave.
    void TearDown() override
    {
        panel.reset();
        gSingleView = gCompareLeftView = gCompareRightView = nullptr;
        gSmoothAmount = 0.9f;
        gToneAmount = 0.1f;
        gWatermarkEnabled = true;
    }

    std::unique_ptr<RightComponentsSidePanel> rightPanel;
    std::unique_ptr<ZoomedImageComponent> views[3];
    std::unique_ptr<LeftComponentsSidePanel> panel;
};

// Gives header and row text, toggle button text, or an empty string for any other type, such as
// the logo or a slider.
juce::String captionOf (juce::Component* child)
{
    if (auto* header = dynamic_cast<StaticTextHeaderComponent*> (child))
        return header->text;
    if (auto* row = dynamic_cast<TextShapeComponent*> (child))
        return row->text;
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
        return toggle->getButtonText();
    return {};
}

// Records each slider notification with the weights as they stood when it arrived; the slider's
// value-change action runs right after its listeners.
struct NotificationRecorder : juce::Slider::Listener
{
    struct Entry { juce::Slider* slider; float smooth; float tone; };

    // The entry reads the globals rather than the slider, so it shows which actions had already
    // run when this notification arrived.
    void sliderValueChanged (juce::Slider* slider) override
    {
        entries.push_back ({ slider, gSmoothAmount, gToneAmount });
    }

    std::vector<Entry> entries;
};
} // namespace

TEST_F (LeftPanelTest, ChildrenInMemberOrderWithCaptionsAndFixedBounds)
{
    struct Child { juce::Component* component; const char* caption; juce::Rectangle<int> bounds; };
    const Child expected[] = {
        { &panel->logo,               "",               { 0, 20, 200, 100 } },
        { &panel->imageHeader,        " Image",         { 0, 130, 180, 40 } },
        { &panel->openButton,         " Open",          { 0, 170, 180, 35 } },
        { &panel->saveButton,         " Save",          { 0, 205, 180, 35 } },
        { &panel->viewHeader,         " View",          { 0, 270, 180, 40 } },
        { &panel->compareToggle,      " Compare",       { 20, 310, 180, 35 } },
        { &panel->watermarkToggle,    " Watermark",     { 20, 345, 180, 35 } },
        { &panel->localEnhanceToggle, " Local Enhance", { 20, 380, 180, 35 } },
        { &panel->adjustHeader,       " Adjust",        { 0, 445, 180, 40 } },
        { &panel->smoothLabel,        "Smooth",         { 20, 485, 180, 35 } },
        { &panel->toneLabel,          "Tone",           { 20, 555, 180, 35 } },
        { &panel->smoothSlider,       "",               { 15, 520, 180, 35 } },
        { &panel->toneSlider,         "",               { 15, 590, 180, 35 } },
        { &panel->informationHeader,  " Information",   { 0, 655, 180, 40 } },
        { &panel->feedbackButton,     " Feedback",      { 0, 695, 180, 35 } },
        { &panel->aboutButton,        " About",         { 0, 730, 180, 35 } },
    };

    // The bounds do not follow the panel's size.
    for (const auto size : { juce::Point<int> (200, 800), juce::Point<int> (350, 1200), juce::Point<int> (200, 500) })
    {
        // The same bounds are expected at all three sizes, including a height of 500, which is
        // shorter than the About row's bottom at 765.
        panel->setSize (size.x, size.y);
        ASSERT_EQ (panel->getNumChildComponents(), 16);

        for (int i = 0; i < 16; ++i)
        {
            SCOPED_TRACE (i);
            // Child order is checked too, so labels are added before sliders even though the
            // sliders sit between them on screen.
            EXPECT_EQ (panel->getChildComponent (i), expected[i].component);
            EXPECT_TRUE (expected[i].component->isVisible());
            EXPECT_EQ (captionOf (expected[i].component), juce::String (expected[i].caption));
            EXPECT_EQ (expected[i].component->getBounds(), expected[i].bounds);
        }
    }

    // Each icon row and the logo must carry a non-empty path.
    for (auto* row : { &panel->openButton, &panel->saveButton, &panel->feedbackButton, &panel->aboutButton })
        EXPECT_FALSE (row->icon.isEmpty());
    EXPECT_FALSE (panel->logo.logoPath.isEmpty());
}

TEST_F (LeftPanelTest, ControlsStartInTheStateOfTheSettings)
{
    struct Toggle { juce::ToggleButton* toggle; bool on; };
    for (const auto& t : { Toggle { &panel->compareToggle, true }, Toggle { &panel->watermarkToggle, true },
                           Toggle { &panel->localEnhanceToggle, false } })
    {
        SCOPED_TRACE (t.toggle->getButtonText());
        EXPECT_EQ (t.toggle->getToggleState(), t.on);
        EXPECT_EQ (t.toggle->findColour (juce::ToggleButton::textColourId), controlColour);
        EXPECT_EQ (t.toggle->findColour (juce::ToggleButton::tickColourId), controlColour);
        EXPECT_TRUE (t.toggle->onClick != nullptr);
    }

    struct SliderCase { juce::Slider* slider; double value; };
    for (const auto& s : { SliderCase { &panel->smoothSlider, 9.0 }, SliderCase { &panel->toneSlider, 1.0 } })
    {
        auto& slider = *s.slider;
        SCOPED_TRACE (s.value);
        EXPECT_EQ (slider.getValue(), s.value);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), 0);
        EXPECT_EQ (slider.getTextBoxHeight(), 0);
        EXPECT_FALSE (slider.isScrollWheelEnabled());
        EXPECT_EQ (slider.getMinimum(), 0.0);
        EXPECT_EQ (slider.getMaximum(), 10.0);
        EXPECT_EQ (slider.getInterval(), 0.0);
        EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), controlColour);
        EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), controlColour);
        EXPECT_EQ (slider.findColour (juce::Slider::backgroundColourId), juce::Colours::wheat.withBrightness (0.35f));
        EXPECT_TRUE (slider.onValueChange != nullptr);

        // The wheel does nothing; a value between whole numbers stays as it is.
        const auto event = testing_support::mouseEventAt (slider, { 90.0f, 17.0f });
        // Fields in order: deltaX 0, deltaY 1, not reversed, not smooth, not inertial.
        juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
        // The scroll wheel is disabled, so the value must stay where it started.
        slider.mouseWheelMove (event, wheel);
        EXPECT_EQ (slider.getValue(), s.value);

        // An interval of 0 means no snapping, so 2.5 is kept as set.
        slider.setValue (2.5, juce::dontSendNotification);
        EXPECT_EQ (slider.getValue(), 2.5);
    }

    EXPECT_TRUE (panel->openButton.onClick != nullptr);
    EXPECT_TRUE (panel->saveButton.onClick != nullptr);
}

TEST_F (LeftPanelTest, PublishesItselfLoadsTheSamplePhotoAndEndsEnabled)
{
    // Constructing the panel publishes it and the locate-faces toggle; resetting it further down
    // must clear gLeftPanel again.
    EXPECT_EQ (gLeftPanel, panel.get());
    EXPECT_TRUE (panel->isEnabled());
    ASSERT_NE (gLocateFacesToggle, nullptr);
    EXPECT_TRUE (gLocateFacesToggle->isEnabled());

    ASSERT_TRUE (gOriginalImage.isValid());
    EXPECT_EQ (gOriginalImage.getWidth(), 409);
    EXPECT_EQ (gOriginalImage.getHeight(), 560);
    EXPECT_EQ (gOriginalImage.getFormat(), juce::Image::RGB);

    // The start-up run composed a result of the photo's size.
    ASSERT_TRUE (gResultImage.isValid());
    // The start-up run leaves a result with the same bounds as the loaded photo, 409 by 560.
    EXPECT_EQ (gResultImage.getBounds(), gOriginalImage.getBounds());

    panel.reset();
    EXPECT_EQ (gLeftPanel, nullptr);
}

TEST_F (LeftPanelTest, StartUpSliderNotificationsRunSmoothThenToneOnce)
{
    NotificationRecorder recorder;
    panel->smoothSlider.addListener (&recorder);
    panel->toneSlider.addListener (&recorder);

    // Distinct weights show which action has run when.
    gSmoothAmount = 0.25f;
    gToneAmount = 0.75f;
    // The weights 0.25 and 0.75 differ from the 0.9 and 0.1 that the actions set, so each entry
    // shows whether smooth's action had run yet.
    const auto resultBefore = gResultImage;

    // Pumping stops when two notifications have arrived, then continues for 200 ms more so that a
    // third would show up in the count.
    testing_support::pumpMessagesUntil ([&] { return recorder.entries.size() >= 2; }, 5000);
    testing_support::pumpMessages (200);

    ASSERT_EQ (recorder.entries.size(), 2u);
    // Trace: smooth arrives first and sees 0.25 and 0.75. Its action then sets smooth to 0.9, so
    // the tone entry sees 0.9 and 0.75. Tone's action afterwards sets 0.1.
    EXPECT_EQ (recorder.entries[0].slider, &panel->smoothSlider);
    EXPECT_EQ (recorder.entries[0].smooth, 0.25f);
    EXPECT_EQ (recorder.entries[0].tone, 0.75f);
    EXPECT_EQ (recorder.entries[1].slider, &panel->toneSlider);
    EXPECT_EQ (recorder.entries[1].smooth, 0.9f);
    EXPECT_EQ (recorder.entries[1].tone, 0.75f);
    EXPECT_EQ (gSmoothAmount, 0.9f);
    EXPECT_EQ (gToneAmount, 0.1f);

    // The result was composed again and handed to the result views.
    EXPECT_FALSE (gResultImage == resultBefore);
    // The single view and the compare-right view both receive a result of the photo's size.
    EXPECT_EQ (views[0]->fullImage.getBounds(), gOriginalImage.getBounds());
    EXPECT_EQ (views[2]->fullImage.getBounds(), gOriginalImage.getBounds());

    panel->smoothSlider.removeListener (&recorder);
    panel->toneSlider.removeListener (&recorder);
}

TEST_F (LeftPanelTest, ToggleClickRunsItsActionWithTheNewState)
{
    testing_support::pumpMessages (100);

    panel->watermarkToggle.triggerClick();
    // The global follows the click only after messages are pumped, so the test waits for it
    // instead of checking at once.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([] { return ! gWatermarkEnabled; }, 5000));
    EXPECT_FALSE (panel->watermarkToggle.getToggleState());

    panel->watermarkToggle.triggerClick();
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([] { return gWatermarkEnabled; }, 5000));
}

TEST_F (LeftPanelTest, PaintsItsBackgroundAndDisabledRows)
{
    // The same six spots must show exactly the fill whether the panel is enabled or disabled.
    const auto expectBackground = [] (const juce::Image& snapshot)
    {
        // Spots no child covers: above the logo, right of the headers and rows, between sections.
        for (const auto spot : { juce::Point<int> (190, 5), juce::Point<int> (190, 150), juce::Point<int> (190, 220),
                                 juce::Point<int> (10, 255), juce::Point<int> (5, 330), juce::Point<int> (100, 790) })
            EXPECT_EQ (snapshot.getPixelAt (spot.x, spot.y), panelBackground) << spot.toString();
    };

    // The caption of the Open row, over the panel's fill.
    const auto strongestCaptionPixel = [] (const juce::Image& snapshot)
    {
        // Starting from the fill, this keeps the brightest pixel inside the Open caption's area, x
        // 55 to 179 and y 170 to 204, and takes it as the caption's colour.
        juce::Colour strongest = panelBackground;
        for (int y = 170; y < 205; ++y)
            for (int x = 55; x < 180; ++x)
                if (snapshot.getPixelAt (x, y).getBrightness() > strongest.getBrightness())
                    strongest = snapshot.getPixelAt (x, y);
        return strongest;
    };

    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // Each channel may differ by up to 3, so rounding in drawing and blending does not fail
        // the comparison.
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    };

    const auto enabled = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    expectBackground (enabled);
    EXPECT_TRUE (near (strongestCaptionPixel (enabled), controlColour))
        << strongestCaptionPixel (enabled).toDisplayString (true);

    panel->setEnabled (false);
    const auto disabled = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    expectBackground (disabled);
    // A disabled caption is expected to be the control colour at alpha 153 of 255, about 60
    // percent, drawn over the fill.
    const auto expected = panelBackground.overlaidWith (controlColour.withAlpha ((juce::uint8) 153));
    EXPECT_TRUE (near (strongestCaptionPixel (disabled), expected))
        << strongestCaptionPixel (disabled).toDisplayString (true);
    panel->setEnabled (true);
}
