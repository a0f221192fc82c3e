/*
 * Builds the custom title-bar buttons for a document window. Each button gets a shape path and the
 * colour from buttonColour(), and the shape is scaled to fit when the button paints, so its
 * coordinate units do not matter. Close draws an X and minimise a bar; maximise draws a plus and
 * gets a second shape for its toggled state. Any other type gets no button.
 */
#include "app/LookAndFeel_LMT.h"

#include "app/TavikDocumentWindowButton.h"

TavikVellLumettaApplication::LookAndFeel_LMT::~LookAndFeel_LMT() = default;

juce::Colour TavikVellLumettaApplication::LookAndFeel_LMT::buttonColour()
{
    return juce::Colours::wheat.withBrightness (0.7f);
}

juce::Button* TavikVellLumettaApplication::LookAndFeel_LMT::createDocumentWindowButton (int buttonType)
{
    // The stroke width is relative to the unit square the lines span, so it scales along with the
    // shape.
    constexpr float thickness = 0.15f;
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        // The same path serves as the toggled shape, so close looks alike in both states.
        return new TavikDocumentWindowButton ("close", buttonColour(), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new TavikDocumentWindowButton ("minimise", buttonColour(), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);

        // Shown while the window is full screen: an open corner and a square, stroked.
        juce::Path fullScreenShape;
        fullScreenShape.startNewSubPath (45.0f, 100.0f);
        fullScreenShape.lineTo (0.0f, 100.0f);
        fullScreenShape.lineTo (0.0f, 0.0f);
        fullScreenShape.lineTo (100.0f, 0.0f);
        fullScreenShape.lineTo (100.0f, 45.0f);
        fullScreenShape.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        // The button fills its shape rather than stroking it, so the outline is turned into a
        // filled area of width 30 within the 0 to 145 box, written back into the same path.
        juce::PathStrokeType (30.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (fullScreenShape, fullScreenShape);

        return new TavikDocumentWindowButton ("maximise", buttonColour(), shape, fullScreenShape);
    }

    // Any button type not matched above gets null.
    return nullptr;
}
