/*
 * Loads the built-in logo shape once at construction, then fills it scaled to fit, centred, in the
 * bounds less 35 pixels on each side.
 */
#include "ui/TavikLogoComponent.h"

#include "resources/BuiltInData.h"

TavikLogoComponent::TavikLogoComponent()
{
    logoPath.loadPathFromData (logoPathData, logoPathDataSize);
}

TavikLogoComponent::~TavikLogoComponent() = default;

void TavikLogoComponent::paint (juce::Graphics& g)
{
    // A path that loaded nothing paints nothing.
    if (logoPath.isEmpty())
        return;

    const auto area = getLocalBounds().withTrimmedLeft (35).withTrimmedRight (35).toFloat();
    g.setColour (juce::Colours::wheat.withBrightness (0.75f));
    g.fillPath (logoPath, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit (logoPath.getBounds(), area));
}
