/*
 * Pixel tests of the side panel's widgets: the built-in path blobs, the icon-and-caption row
 * TextShapeComponent, the header and the logo. Each test builds a widget, paints it with
 * snapshotOf, and reads the result back, with paintedArea for geometry and with coloursMatch or
 * mostOpaquePixel for colour. RowOnPanel puts a row inside a parent, so that enabling the parent
 * reaches the row, and calls the row's mouse handlers directly, with no desktop or message loop.
 * Hover state changes only through these calls, so the order of enter, exit, click and setEnabled
 * in each test is part of what it checks.
 */
#include "ui/StaticTextHeaderComponent.h"
#include "ui/TavikLogoComponent.h"
#include "ui/TextShapeComponent.h"

#include "resources/BuiltInData.h"

#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using testing_support::mouseEventAt;

namespace
{
// The expected colours of a row at rest and of a disabled row. The hovered row is plain wheat.
const juce::Colour rowColour = juce::Colours::wheat.withBrightness (0.7f);
const juce::Colour disabledRowColour = rowColour.withAlpha ((juce::uint8) 153);

// Scale 1 and the whole local bounds, so snapshot pixel (x, y) is component pixel (x, y), and
// child components are included.
juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Snapshot pixels are premultiplied; unpremultiplying a translucent one costs a little precision.
::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // A channel passes when it lies within tolerance either way: with tolerance 2, 200 matches 198
    // to 202.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

// The bounds of every pixel that was painted at all.
juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    // The area starts empty, so an image with no painted pixel gives an empty rectangle. The
    // header and logo tests rely on this.
    juce::Rectangle<int> area;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                      : area.getUnion ({ x, y, 1, 1 });

    return area;
}

// Glyph edges are anti-aliased; the most opaque pixel shows the colour the text was drawn in.
juce::Colour mostOpaquePixel (const juce::Image& image)
{
    // It scans row by row, and on equal alpha the first such pixel wins. A fully transparent image
    // returns transparent black.
    juce::Colour best = juce::Colours::transparentBlack;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

// Serialises a path into bytes, because TextShapeComponent is built from raw path data and a size.
juce::MemoryBlock pathData (const juce::Path& path)
{
    juce::MemoryOutputStream stream;
    path.writePathToStream (stream);
    return stream.getMemoryBlock();
}

// A row inside a parent, as on the side panel, so that disabling the parent disables the row.
struct RowOnPanel
{
    // Members are initialised in declaration order, so data exists before row is given a pointer
    // into it, and row is destroyed before panel.
    explicit RowOnPanel (const juce::Path& icon, const juce::String& caption = " Open", int width = 180)
        : data (pathData (icon)),
          row (caption, data.getData(), data.getSize())
    {
        panel.setSize (width, 35);
        row.setBounds (0, 0, width, 35);
        panel.addAndMakeVisible (row);
        // Counts how many times the row runs its action, so that tests can tell whether a click
        // was taken or ignored.
        row.onClick = [this] { ++clicks; };
    }

    void enter()  { row.mouseEnter (mouseEventAt (row, { 30.0f, 15.0f })); }
    // x 300 lies beyond the row's width of 180, so the pointer really is outside.
    void exit()   { row.mouseExit (mouseEventAt (row, { 300.0f, 15.0f })); }
    // Sends only a mouse-up, with no mouse-down before it.
    void click (juce::Point<float> at = { 30.0f, 15.0f }) { row.mouseUp (mouseEventAt (row, at)); }

    // (37, 17) lies near the centre of the icon square (25, 5, 25, 25), so a filled icon covers
    // it.
    juce::Colour iconColour() { return snapshotOf (row).getPixelAt (37, 17); }

    juce::MemoryBlock data;
    juce::Component panel;
    TextShapeComponent row;
    int clicks = 0;
};

// A square path, scaled to fill the whole icon square.
juce::Path square()
{
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    return path;
}
} // namespace

TEST (SidePanelWidgets, BuiltInShapesAreNonZeroWindingPathsThatLoad)
{
    struct Blob { const char* name; const unsigned char* data; std::size_t size; };
    const Blob blobs[] = { { "logo", logoPathData, logoPathDataSize },
                           { "open", openIconPathData, openIconPathDataSize },
                           { "save", saveIconPathData, saveIconPathDataSize },
                           { "feedback", feedbackIconPathData, feedbackIconPathDataSize },
                           { "about", aboutIconPathData, aboutIconPathDataSize } };

    for (const auto& blob : blobs)
    {
        SCOPED_TRACE (blob.name);
        // An ASSERT in a TEST body ends the whole test, so a short blob stops the later blobs and
        // the logo check too.
        ASSERT_GE (blob.size, 10u);
        EXPECT_EQ (blob.data[0], 'n');
        EXPECT_EQ (blob.data[1], 'm');

        juce::Path path;
        path.loadPathFromData (blob.data, blob.size);
        EXPECT_FALSE (path.isEmpty());
        EXPECT_TRUE (path.isUsingNonZeroWinding());
    }

    juce::Path logo;
    logo.loadPathFromData (logoPathData, logoPathDataSize);
    // For example, logo bounds of 200 by 100 give a ratio of 2.0, inside the accepted range of 1.7
    // to 2.3.
    const auto ratio = logo.getBounds().getWidth() / logo.getBounds().getHeight();
    EXPECT_GT (ratio, 1.7f);
    EXPECT_LT (ratio, 2.3f);
}

TEST (SidePanelWidgets, RowColourFollowsEnablementBeforeHover)
{
    struct Case { const char* name; bool hovered; bool enabled; juce::Colour expected; };
    // The last case shows that enablement is checked before hover: a disabled row that is hovered
    // still uses the disabled colour.
    const Case cases[] = { { "normal", false, true, rowColour },
                           { "hovered", true, true, juce::Colours::wheat },
                           { "disabled", false, false, disabledRowColour },
                           { "disabled while hovered", true, false, disabledRowColour } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new fixture for each case, so that hover state cannot carry over from the case before.
        RowOnPanel fixture (square());

        if (c.hovered)
            fixture.enter();

        // Hovered first and disabled afterwards, which is the order in which a real pointer and a
        // disabled panel would meet.
        fixture.panel.setEnabled (c.enabled);

        const auto snapshot = snapshotOf (fixture.row);
        EXPECT_TRUE (coloursMatch (snapshot.getPixelAt (37, 17), c.expected));

        // The caption is drawn in the row colour too.
        const auto caption = snapshot.getClippedImage ({ 55, 0, 125, 35 });
        EXPECT_TRUE (coloursMatch (mostOpaquePixel (caption), c.expected, 3));
    }
}

TEST (SidePanelWidgets, RowIconIsFittedCentredIntoItsSquare)
{
    // A 2:1 icon fills the width of (25, 5, 25, 25) and half its height, centred: y 11.25 to 23.75.
    juce::Path wide;
    wide.addRectangle (100.0f, 40.0f, 20.0f, 10.0f);
    // An empty caption, so only the icon paints.
    RowOnPanel fixture (wide, {});

    const auto snapshot = snapshotOf (fixture.row);
    // The drawn rows 11.25 to 23.75 touch pixel rows 11 to 23, which is 13 rows starting at y 11.
    EXPECT_EQ (paintedArea (snapshot), juce::Rectangle<int> (25, 11, 25, 13));
    EXPECT_TRUE (coloursMatch (snapshot.getPixelAt (26, 17), rowColour));
    EXPECT_TRUE (coloursMatch (snapshot.getPixelAt (49, 17), rowColour));
    // Rows 9 and 25 lie outside the rows 11 to 23 that the icon touches, so they must stay
    // transparent.
    EXPECT_EQ (snapshot.getPixelAt (37, 9).getAlpha(), 0);
    EXPECT_EQ (snapshot.getPixelAt (37, 25).getAlpha(), 0);
}

TEST (SidePanelWidgets, RowCaptionStartsAt55AndEndsAt220)
{
    {
        // An empty path, so only the caption paints.
        RowOnPanel fixture (juce::Path(), " Open");
        const auto area = paintedArea (snapshotOf (fixture.row));
        ASSERT_FALSE (area.isEmpty());
        EXPECT_GE (area.getX(), 55);
        // The row is 35 high, so text centred in it has its centre near y 17.
        EXPECT_NEAR (area.getCentreY(), 17, 3);
    }
    {
        // In a wide row a long caption is cut with an ellipsis at x 220, not at the row's edge.
        RowOnPanel fixture (juce::Path(), juce::String::repeatedString ("Wide caption ", 10), 300);
        // A right edge between 200 and 220 shows that the text stops at 220 in a 300-wide row, and
        // that the cut is close to that limit.
        const auto area = paintedArea (snapshotOf (fixture.row));
        EXPECT_LE (area.getRight(), 220);
        EXPECT_GT (area.getRight(), 200);
    }
}

TEST (SidePanelWidgets, RowHoverAndClickRules)
{
    RowOnPanel fixture (square());

    fixture.enter();
    // isHovered is read directly, as well as the colour that follows from it.
    EXPECT_TRUE (fixture.row.isHovered);
    EXPECT_TRUE (coloursMatch (fixture.iconColour(), juce::Colours::wheat));
    fixture.exit();
    EXPECT_FALSE (fixture.row.isHovered);
    EXPECT_TRUE (coloursMatch (fixture.iconColour(), rowColour));

    // A click runs the action once and drops the highlight though the pointer stays on the row.
    fixture.enter();
    fixture.click();
    EXPECT_EQ (fixture.clicks, 1);
    EXPECT_FALSE (fixture.row.isHovered);
    EXPECT_TRUE (coloursMatch (fixture.iconColour(), rowColour));

    // The release may happen anywhere: the press started on the row.
    fixture.click ({ 500.0f, -40.0f });
    // isHovered is already false after the previous click, yet this release still runs the action.
    EXPECT_EQ (fixture.clicks, 2);

    // An empty action only clears the highlight.
    fixture.row.onClick = nullptr;
    fixture.enter();
    fixture.click();
    // With no action set, a click still clears the highlight and the test sees nothing else
    // happen.
    EXPECT_FALSE (fixture.row.isHovered);
}

TEST (SidePanelWidgets, DisabledRowIgnoresThePointerAndKeepsItsHoverState)
{
    RowOnPanel fixture (square());

    // The panel is disabled before the enter, so the row never becomes hovered.
    fixture.panel.setEnabled (false);
    fixture.enter();
    EXPECT_FALSE (fixture.row.isHovered);
    fixture.click();
    EXPECT_EQ (fixture.clicks, 0);

    // Hovered when disabled; the pointer leaves meanwhile; enabled again it still shows the hover.
    fixture.panel.setEnabled (true);
    fixture.enter();
    fixture.panel.setEnabled (false);
    fixture.exit();
    fixture.click();
    EXPECT_EQ (fixture.clicks, 0);
    EXPECT_TRUE (fixture.row.isHovered);
    // The disabled colour wins over the hover the row still remembers.
    EXPECT_TRUE (coloursMatch (fixture.iconColour(), disabledRowColour));

    fixture.panel.setEnabled (true);
    // Enabled again, the row shows wheat, because the exit that came while it was disabled was
    // ignored.
    EXPECT_TRUE (coloursMatch (fixture.iconColour(), juce::Colours::wheat));

    // Only a new enter and exit clear it.
    fixture.enter();
    fixture.exit();
    // Ending on the resting colour shows that the exit, taken while the row is enabled, cleared
    // the hover.
    EXPECT_TRUE (coloursMatch (fixture.iconColour(), rowColour));
}

TEST (SidePanelWidgets, HeaderDrawsItsCaptionFrom20InWheatAtHalfBrightness)
{
    StaticTextHeaderComponent header (" IMAGE HEADER");
    header.setSize (180, 40);

    const auto snapshot = snapshotOf (header);
    const auto area = paintedArea (snapshot);
    ASSERT_FALSE (area.isEmpty());
    // The caption text starts with a space, so its first painted pixel may lie a little right of x
    // 20.
    EXPECT_GE (area.getX(), 20);
    // Half the header's height of 40.
    EXPECT_NEAR (area.getCentreY(), 20, 3);
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (snapshot), juce::Colours::wheat.withBrightness (0.5f), 3));

    StaticTextHeaderComponent empty ({});
    empty.setSize (180, 40);
    // An empty caption draws nothing at all.
    EXPECT_TRUE (paintedArea (snapshotOf (empty)).isEmpty());
}

TEST (SidePanelWidgets, LogoFitsBetweenMarginsOf35KeepingItsProportions)
{
    TavikLogoComponent logo;
    ASSERT_FALSE (logo.logoPath.isEmpty());
    const auto shape = logo.logoPath.getBounds();

    logo.setSize (200, 100);
    const auto snapshot = snapshotOf (logo);
    const auto area = paintedArea (snapshot);

    // 130 wide between the margins; the height follows the shape's proportions, centred.
    EXPECT_NEAR (area.getX(), 35, 1);
    // 200 wide less two margins of 35 leaves 130, from x 35 to x 165.
    EXPECT_NEAR (area.getRight(), 165, 1);
    // For a shape twice as wide as it is high, this expects about 65 rows, centred on y 50.
    EXPECT_NEAR (area.getHeight(), 130.0f * shape.getHeight() / shape.getWidth(), 2.0f);
    EXPECT_NEAR (area.getCentreY(), 50, 1);
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (snapshot), juce::Colours::wheat.withBrightness (0.75f)));

    // No room left between the margins: nothing is drawn.
    logo.setSize (60, 100);
    EXPECT_TRUE (paintedArea (snapshotOf (logo)).isEmpty());
}
