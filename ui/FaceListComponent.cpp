/*
 * Shows each face thumbnail as a square list row, cut to a circle, read straight from the shared
 * gFaceThumbnails. The list box asks this component for the row count and for each row's painting.
 */
#include "ui/FaceListComponent.h"

#include "engine/EditingState.h"

#include <algorithm>

namespace
{
const juce::Colour listBackground { 0xff1e1e1e };
constexpr int thumbnailMargin = 10;
} // namespace

FaceListComponent::FaceListComponent()
    : listBox (juce::String(), nullptr)
{
    listBox.setModel (this);
    listBox.setColour (juce::ListBox::backgroundColourId, listBackground);
    addAndMakeVisible (listBox);
}

FaceListComponent::~FaceListComponent() = default;

void FaceListComponent::resized()
{
    listBox.setBounds (0, 0, getWidth(), getHeight());
    // A row is as tall as the list is wide, so each row is square.
    listBox.setRowHeight (getWidth());
    listBox.updateContent();
}

int FaceListComponent::getNumRows()
{
    return (int) gFaceThumbnails.size();
}

void FaceListComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool)
{
    g.setColour (listBackground);
    g.fillRect (0, 0, width, height);

    // The row count can lag behind the thumbnails (they were cleared for a new photo).
    if (rowNumber < 0 || (size_t) rowNumber >= gFaceThumbnails.size())
        return;

    juce::Path circle;
    // The circle is inset by the margin: a 60-pixel row gives a 40-pixel circle at (10, 10), and a
    // row narrower than 20 pixels gives an empty circle.
    circle.addEllipse ((float) thumbnailMargin,
                       (float) thumbnailMargin,
                       (float) std::max (0, width - 2 * thumbnailMargin),
                       (float) std::max (0, height - 2 * thumbnailMargin));
    // The thumbnail is then drawn only inside the circle.
    g.reduceClipRegion (circle);

    g.drawImageWithin (gFaceThumbnails[(size_t) rowNumber], 0, 0, width, height, juce::RectanglePlacement::centred);
}
