/*
 * Paints its caption in dimmed wheat, left-aligned and vertically centred in a fixed 180 by 40 box
 * 20 pixels in.
 */
#include "ui/StaticTextHeaderComponent.h"

StaticTextHeaderComponent::StaticTextHeaderComponent (juce::String caption)
    : text (std::move (caption))
{
}

StaticTextHeaderComponent::~StaticTextHeaderComponent() = default;

void StaticTextHeaderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::wheat.withBrightness (0.5f));
    g.drawText (text, juce::Rectangle<int> (20, 0, 180, 40), juce::Justification::centredLeft, true);
}
