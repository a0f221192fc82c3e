/*
 * Paints a title-bar button in three layers. The background comes from the enclosing window's V4
 * colour scheme, or grey when there is none. The shape is drawn in the button's colour, made
 * translucent when the button is disabled or pressed. On hover the colours swap: the shape colour
 * fills the button and the shape is drawn in the background colour.
 */
#include "app/TavikDocumentWindowButton.h"

TavikVellLumettaApplication::TavikDocumentWindowButton::TavikDocumentWindowButton (
    const juce::String& name, juce::Colour colourToUse, const juce::Path& normal, const juce::Path& toggled)
    : juce::Button (name), colour (colourToUse), normalShape (normal), toggledShape (toggled)
{
}

TavikVellLumettaApplication::TavikDocumentWindowButton::~TavikDocumentWindowButton() = default;

void TavikVellLumettaApplication::TavikDocumentWindowButton::paintButton (juce::Graphics& g,
                                                                          bool shouldDrawButtonAsHighlighted,
                                                                          bool shouldDrawButtonAsDown)
{
    auto background = juce::Colours::grey;

    // This reads the scheme's widgetBackground entry, the one MainWindow sets, rather than the
    // look-and-feel's colour table.
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&window->getLookAndFeel()))
            background = v4->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground);

    g.fillAll (background);

    auto drawingColour = colour;

    if (! isEnabled() || shouldDrawButtonAsDown)
        drawingColour = drawingColour.withAlpha ((juce::uint8) 0x99);

    if (shouldDrawButtonAsHighlighted)
    {
        g.fillAll (drawingColour);
        drawingColour = background;
    }

    g.setColour (drawingColour);

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto side = getHeight();
    // The shape sits in a square as high as the button, centred across its width and inset by 30%
    // on every side. For example, a 40 x 30 button gives the square (5, 0, 30, 30), which reduced
    // by 9 becomes (14, 9, 12, 12).
    const auto area = juce::Rectangle<int> ((getWidth() - side) / 2, 0, side, side)
                          .toFloat()
                          .reduced ((float) side * 0.3f);

    // Nothing to draw for an empty shape or a button too small to hold one.
    if (! shape.isEmpty() && ! area.isEmpty())
        g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}
