/*
 * Declares a button that holds one colour and two shapes, fixed when it is built and read back
 * through the getters. Painting uses the toggle state to choose which shape to draw.
 */
#pragma once

#include "app/TavikVellLumettaApplication.h"

// A title-bar button that fills a shape in one colour on the title bar's background.
class TavikVellLumettaApplication::TavikDocumentWindowButton : public juce::Button
{
public:
    // Both paths are copied into the members. Any coordinate range works, because painting scales
    // the shape to fit while keeping its proportions.
    TavikDocumentWindowButton (const juce::String& name, juce::Colour colour,
                               const juce::Path& normalShape, const juce::Path& toggledShape);
    ~TavikDocumentWindowButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    juce::Colour getColour() const noexcept { return colour; }
    const juce::Path& getNormalShape() const noexcept { return normalShape; }
    const juce::Path& getToggledShape() const noexcept { return toggledShape; }

private:
    juce::Colour colour;
    juce::Path normalShape;
    // This shape is drawn while getToggleState() is true; normalShape is drawn otherwise.
    juce::Path toggledShape;

    JUCE_DECLARE_NON_COPYABLE (TavikDocumentWindowButton)
};
