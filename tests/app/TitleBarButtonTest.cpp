/*
 * Tests the title-bar buttons that LookAndFeel_LMT creates for a DocumentWindow: which button
 * types produce one, and each button's name, colour and shapes. It also checks how the buttons
 * paint in each state. Shapes are checked in their own coordinates with Path::contains and bounds.
 * Painting is checked by sampling pixels of an image the button draws into directly.
 * ButtonInWindow sets the enclosing window's scheme background to near-black, so that colour is
 * the painted background; with no V4 window around the button, the background is grey instead.
 * Pixel checks compare RGB only, with a small tolerance for antialiasing.
 */
#include "app/LookAndFeel_LMT.h"
#include "app/TavikDocumentWindowButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using App = TavikVellLumettaApplication;

// Set as the scheme's widgetBackground in ButtonInWindow and expected wherever the background
// shows.
const juce::Colour titleBarBlack (0xff050505);
// The colour every button reports from getColour and paints its shape in at rest.
const juce::Colour shapeWheat = juce::Colours::wheat.withBrightness (0.7f);

// Takes ownership of the raw pointer; a type with no button gives a null pointer.
std::unique_ptr<juce::Button> makeButton (App::LookAndFeel_LMT& lookAndFeel, int type)
{
    return std::unique_ptr<juce::Button> (lookAndFeel.createDocumentWindowButton (type));
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void.
App::TavikDocumentWindowButton& asTitleBarButton (juce::Button& button)
{
    auto* ours = dynamic_cast<App::TavikDocumentWindowButton*> (&button);
    EXPECT_NE (ours, nullptr);
    return *ours;
}

// Alpha is ignored, and each channel may differ by up to the tolerance, 2 by default.
bool nearlyEqual (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// What a colour with alpha 0x99 looks like over an opaque background.
juce::Colour over (juce::Colour background, juce::Colour colour)
{
    // 0x99 is 153 of 255, so the colour is blended in at 60%; down and disabled shapes are
    // expected to look like this.
    return background.overlaidWith (colour.withAlpha ((juce::uint8) 0x99));
}

// A non-desktop window with the title bar's look, holding a button the way a title bar does.
struct ButtonInWindow
{
    // The look-and-feel goes on the window, not the button, because the button's background is
    // taken from the enclosing window's colour scheme.
    explicit ButtonInWindow (int type)
    {
        lookAndFeel.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground,
                                                          titleBarBlack);
        window.setLookAndFeel (&lookAndFeel);
        window.setContentNonOwned (&holder, false);
        window.setBounds (0, 0, 300, 300);
        button.reset (lookAndFeel.createDocumentWindowButton (type));
        holder.addAndMakeVisible (*button);
        button->setBounds (0, 0, 120, 100);
    }

    // The button is deleted and the non-owned content detached before the members go, so the
    // window never refers to a destroyed holder or button.
    ~ButtonInWindow()
    {
        button.reset();
        window.clearContentComponent();
        window.setLookAndFeel (nullptr);
    }

    // paintButton is called directly, so highlighted and down are passed in, while the enabled
    // state is still read from the component. The image starts cleared to black.
    juce::Image paint (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::RGB, button->getWidth(), button->getHeight(), true);
        juce::Graphics g (image);
        asTitleBarButton (*button).paintButton (g, highlighted, down);
        return image;
    }

    // Declared first, so it is destroyed after the window that uses it.
    App::LookAndFeel_LMT lookAndFeel;
    juce::ResizableWindow window { "test window", false };
    juce::Component holder;
    std::unique_ptr<juce::Button> button;
};
} // namespace

TEST (TitleBarButtons, CreatesTheThreeButtonsWithTheirNamesAndColour)
{
    App::LookAndFeel_LMT lookAndFeel;

    // Only maximise has a toggled shape that differs from its normal one.
    const struct { int type; const char* name; bool toggledDiffers; } cases[] = {
        { juce::DocumentWindow::closeButton, "close", false },
        { juce::DocumentWindow::minimiseButton, "minimise", false },
        { juce::DocumentWindow::maximiseButton, "maximise", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto button = makeButton (lookAndFeel, c.type);
        ASSERT_NE (button, nullptr);
        auto& ours = asTitleBarButton (*button);
        EXPECT_EQ (ours.getName(), juce::String (c.name));
        EXPECT_EQ (ours.getColour(), shapeWheat);
        EXPECT_FALSE (ours.getNormalShape().isEmpty());
        EXPECT_EQ (ours.getNormalShape() != ours.getToggledShape(), c.toggledDiffers);
    }
}

TEST (TitleBarButtons, OtherButtonTypesGiveNone)
{
    App::LookAndFeel_LMT lookAndFeel;

    // JUCE numbers minimise 1, maximise 2 and close 4, so every other value gives no button,
    // including 7 for all buttons together.
    for (int type : { 0, 3, 5, 6, 7, 8, -1, 1000 })
        EXPECT_EQ (makeButton (lookAndFeel, type), nullptr) << "type " << type;
}

TEST (TitleBarButtons, ShapesAreCrossLinePlusAndStrokedOutline)
{
    App::LookAndFeel_LMT lookAndFeel;
    // Half of the 0.15 line width, so the minimise bar spans 0.425 to 0.575.
    const auto half = 0.15f / 2.0f;

    auto close = makeButton (lookAndFeel, juce::DocumentWindow::closeButton);
    auto& closeShape = asTitleBarButton (*close).getNormalShape();
    EXPECT_TRUE (closeShape.contains (0.5f, 0.5f));   // the lines cross in the middle
    EXPECT_TRUE (closeShape.contains (0.1f, 0.1f));
    EXPECT_TRUE (closeShape.contains (0.9f, 0.1f));
    // The top middle lies between the cross's two arms.
    EXPECT_FALSE (closeShape.contains (0.5f, 0.1f));

    auto minimise = makeButton (lookAndFeel, juce::DocumentWindow::minimiseButton);
    auto& lineShape = asTitleBarButton (*minimise).getNormalShape();
    EXPECT_NEAR (lineShape.getBounds().getHeight(), 0.15f, 1.0e-5f);
    EXPECT_NEAR (lineShape.getBounds().getY(), 0.5f - half, 1.0e-5f);
    EXPECT_TRUE (lineShape.contains (0.9f, 0.5f));

    auto maximise = makeButton (lookAndFeel, juce::DocumentWindow::maximiseButton);
    auto& plus = asTitleBarButton (*maximise).getNormalShape();
    EXPECT_TRUE (plus.contains (0.5f, 0.1f));
    EXPECT_TRUE (plus.contains (0.1f, 0.5f));
    // A corner of the unit square lies outside both bars of the plus.
    EXPECT_FALSE (plus.contains (0.1f, 0.1f));

    // Outline stroked 30 wide with butt ends: from -15 to 160 both ways, hollow in the middle.
    auto& outline = asTitleBarButton (*maximise).getToggledShape();
    const auto bounds = outline.getBounds();
    // The stroke reaches 15 outside the outline's path on each side.
    EXPECT_NEAR (bounds.getX(), -15.0f, 0.01f);
    EXPECT_NEAR (bounds.getY(), -15.0f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 160.0f, 0.01f);
    EXPECT_NEAR (bounds.getBottom(), 160.0f, 0.01f);
    EXPECT_TRUE (outline.contains (0.0f, 50.0f));      // on the open corner's left side
    EXPECT_TRUE (outline.contains (145.0f, 100.0f));   // on the square's right side
    EXPECT_FALSE (outline.contains (95.0f, 95.0f));    // inside the square
    EXPECT_FALSE (outline.contains (20.0f, 20.0f));    // inside the open corner
    // Mitred joints: the open corner's outer corner is square, not rounded.
    EXPECT_TRUE (outline.contains (-14.0f, -14.0f));
}

TEST (TitleBarButtons, PaintsShapeOnTheWindowsSchemeBackground)
{
    ButtonInWindow fixture (juce::DocumentWindow::closeButton);
    // The wheat shape at alpha 0x99 over black, used for the down and disabled shapes and for the
    // highlighted-and-down background.
    const auto disabledOrDown = over (titleBarBlack, shapeWheat);

    struct Case
    {
        const char* name;
        bool highlighted, down, enabled;
        juce::Colour corner, centre;
    };
    // Highlighting swaps the roles: the background becomes the shape's colour and the shape
    // becomes black.
    const Case cases[] = {
        { "at rest", false, false, true, titleBarBlack, shapeWheat },
        { "down", false, true, true, titleBarBlack, disabledOrDown },
        { "disabled", false, false, false, titleBarBlack, disabledOrDown },
        { "highlighted", true, false, true, shapeWheat, titleBarBlack },
        { "highlighted and down", true, true, true, disabledOrDown, titleBarBlack },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The enabled state is set on the button because paint reads it from the component, not
        // from an argument.
        fixture.button->setEnabled (c.enabled);
        const auto image = fixture.paint (c.highlighted, c.down);
        EXPECT_TRUE (nearlyEqual (image.getPixelAt (1, 1), c.corner)) << image.getPixelAt (1, 1).toString();
        // The shape lies in a 40 x 40 square centred in the 120 x 100 button.
        EXPECT_TRUE (nearlyEqual (image.getPixelAt (1, 50), c.corner));
        EXPECT_TRUE (nearlyEqual (image.getPixelAt (60, 50), c.centre)) << image.getPixelAt (60, 50).toString();
        // The 40 x 40 square spans x 40 to 80 and y 30 to 70; (60, 35) is 5 rows into it, between
        // the cross's upper arms.
        EXPECT_TRUE (nearlyEqual (image.getPixelAt (60, 35), c.corner)); // between the cross's arms
        // Three pixels in from the square's top-left corner at (40, 30).
        EXPECT_TRUE (nearlyEqual (image.getPixelAt (43, 33), c.centre)); // near the top-left end
        // x 38 lies just left of the square's left edge at 40.
        EXPECT_TRUE (nearlyEqual (image.getPixelAt (38, 50), c.corner)); // left of the shape's square
    }
}

TEST (TitleBarButtons, DisabledThroughParentCountsAsDisabled)
{
    ButtonInWindow fixture (juce::DocumentWindow::closeButton);
    // Only the parent is disabled, yet the button must still paint as disabled, because a
    // component counts as disabled when its parent is.
    fixture.holder.setEnabled (false);
    const auto image = fixture.paint (false, false);
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (60, 50), over (titleBarBlack, shapeWheat)));
}

TEST (TitleBarButtons, MaximiseShowsOutlineWhileToggled)
{
    ButtonInWindow fixture (juce::DocumentWindow::maximiseButton);

    auto image = fixture.paint (false, false);
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (60, 50), shapeWheat));       // middle of the plus
    // (34, 34) lies outside the 40 x 40 square, which starts at x 40.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (34, 34), titleBarBlack));

    // dontSendNotification changes only the state, so no click handler runs.
    fixture.button->setToggleState (true, juce::dontSendNotification);
    image = fixture.paint (false, false);
    // The outline spans the whole 40 x 40 square and is hollow in the middle.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (41, 31), shapeWheat)); // the open corner
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (60, 50), titleBarBlack)) << image.getPixelAt (60, 50).toString();
}

TEST (TitleBarButtons, BackgroundIsGreyWithoutAV4Window)
{
    App::LookAndFeel_LMT lookAndFeel;
    auto button = makeButton (lookAndFeel, juce::DocumentWindow::closeButton);
    button->setBounds (0, 0, 120, 100);

    // Each call paints into a fresh image, so the samples reflect only the button's current
    // parent.
    const auto paintAlone = [&]
    {
        juce::Image image (juce::Image::RGB, 120, 100, true);
        juce::Graphics g (image);
        asTitleBarButton (*button).paintButton (g, false, false);
        return image;
    };

    // No enclosing window at all.
    EXPECT_EQ (paintAlone().getPixelAt (1, 1), juce::Colours::grey);

    // An enclosing window whose look-and-feel is not a V4 one.
    juce::LookAndFeel_V3 olderLook;
    juce::ResizableWindow window ("test window", false);
    juce::Component holder;
    window.setLookAndFeel (&olderLook);
    window.setContentNonOwned (&holder, false);
    holder.addAndMakeVisible (*button);
    // A LookAndFeel_V3 window has no V4 colour scheme, so the background stays grey while the
    // shape colour is unchanged.
    EXPECT_EQ (paintAlone().getPixelAt (1, 1), juce::Colours::grey);
    EXPECT_TRUE (nearlyEqual (paintAlone().getPixelAt (60, 50), shapeWheat));

    // The button is declared before the holder and the window, so it outlives them; it is removed
    // from the holder, and the holder is detached from the window, before the locals go.
    holder.removeChildComponent (button.get());
    window.clearContentComponent();
    window.setLookAndFeel (nullptr);
}

TEST (TitleBarButtons, ShapeStaysCentredInANarrowButton)
{
    // Narrower than high: the square is centred and overhangs both sides equally.
    ButtonInWindow fixture (juce::DocumentWindow::closeButton);
    // At 60 wide the centre x is 30, so the 40 x 40 square spans x 10 to 50 and y 30 to 70.
    fixture.button->setBounds (0, 0, 60, 100);
    const auto image = fixture.paint (false, false);
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (30, 50), shapeWheat));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (13, 33), shapeWheat)); // (-20 + 30 + 3, 33)
    // x 5 lies left of the square's edge at 10.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (5, 50), titleBarBlack));
}
