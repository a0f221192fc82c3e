#include "ui/TextShapeComponent.h"

TextShapeComponent::TextShapeComponent (juce::String caption, const void* pathData, size_t pathDataSize)
    : text (std::move (caption))
{
    icon.loadPathFromData (pathData, pathDataSize);
}

TextShapeComponent::~TextShapeComponent() = default;

// A disabled row (the panel is disabled during a processing run) keeps its hover state as it was.
void TextShapeComponent::mouseEnter (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    isHovered = true;
    repaint();
}

void TextShapeComponent::mouseExit (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    isHovered = false;
    repaint();
}

// The framework sends the mouse-up to the component the press started on, so a press on the row
// runs the action wherever the button is released.
void TextShapeComponent::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    isHovered = false;
    repaint();

    if (onClick)
        onClick();
}

void TextShapeComponent::enablementChanged()
{
    repaint();
}

void TextShapeComponent::paint (juce::Graphics& g)
{
    const auto normal = juce::Colours::wheat.withBrightness (0.7f);

    if (! isEnabled())
        g.setColour (normal.withAlpha ((juce::uint8) 153));
    else
        g.setColour (isHovered ? juce::Colours::wheat : normal);

    if (! icon.isEmpty())
    {
        const juce::Rectangle<float> iconArea (25.0f, 5.0f, 25.0f, 25.0f);
        g.fillPath (icon, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit (icon.getBounds(), iconArea));
    }

    g.drawText (text, juce::Rectangle<int> (55, 0, 165, 35), juce::Justification::centredLeft, true);
}
