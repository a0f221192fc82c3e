#include "engine/ResultComposition.h"

#include "engine/ChannelBlend.h"
#include "engine/EditorCallbacks.h"
#include "engine/ImageAllocation.h"
#include "engine/ImageBuffers.h"
#include "engine/ImageHandover.h"
#include "engine/MessageThreadLock.h"
#include "engine/ParallelRows.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace
{
bool sameLayout (const juce::Image& a, const juce::Image& b)
{
    return a.getFormat() == b.getFormat() && a.getBounds() == b.getBounds();
}

// The result that the last composition replaced. Once the views have moved on to the newer one,
// this is its only holder, and the next composition writes into it rather than into new memory.
juce::Image spareResult;

// The reduced copies of the last result, and those of the one before, which the views let go of
// when they take the newer ones: the next composition writes into them.
ReducedCopies resultReductions, spareReductions;

// The views draw the result through these when they show it smaller than its size. Failing to
// make them only costs the views that quality, never the result.
void makeReductionsOfResult (ReducedCopies buffers)
{
    try
    {
        buffers.makeFrom (gResultImage);
        resultReductions = std::move (buffers);
    }
    catch (const std::bad_alloc&)
    {
    }
}
} // namespace

juce::Image blendLayers (const juce::Image& photo, const juce::Image& smoothLayer, const juce::Image& toneLayer,
                         float smoothAmount, float toneAmount, int minRowsPerBand)
{
    juce::Image result;
    blendLayersInto (result, photo, smoothLayer, toneLayer, smoothAmount, toneAmount, minRowsPerBand);
    return result;
}

void blendLayersInto (juce::Image& result, const juce::Image& photoToBlend, const juce::Image& smoothLayerToBlend,
                      const juce::Image& toneLayerToBlend, float smoothAmount, float toneAmount, int minRowsPerBand)
{
    // Own handles: result may be one of the inputs, and then it must not be written into.
    const auto photo = photoToBlend, smoothLayer = smoothLayerToBlend, toneLayer = toneLayerToBlend;
    const auto format = photo.getFormat();

    if (photo.isNull() || ! sameLayout (photo, smoothLayer) || ! sameLayout (photo, toneLayer)
         || (format != juce::Image::RGB && format != juce::Image::ARGB))
        throw std::invalid_argument ("layers that do not match the photo");

    // Every byte, padding included, is written below, so old pixels in a reused buffer never show.
    prepareBuffer (result, photo);

    const juce::Image::BitmapData o (photo, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData m (smoothLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData n (toneLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    const auto rowBytes = (size_t) photo.getWidth() * (size_t) out.pixelStride;

    parallelForRows (photo.getHeight(), [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            auto* line = out.getLinePointer (y);
            blendChannelValues (o.getLinePointer (y), m.getLinePointer (y), n.getLinePointer (y), line,
                                rowBytes, smoothAmount, toneAmount);

            if (format == juce::Image::ARGB)
                for (size_t x = juce::PixelARGB::indexA; x < rowBytes; x += 4)
                    line[x] = 255;

            std::memset (line + rowBytes, 0, (size_t) out.lineStride - rowBytes);
        }
    }, minRowsPerBand);
}

juce::Rectangle<int> getWatermarkBox (int width, int height)
{
    if (width > height)
        return { 9 * width / 10 + 15, 9 * height / 10, juce::jmax (width / 10 - 30, 0), juce::jmax (height / 10, 0) };

    return { 4 * width / 5 + 15, 9 * height / 10, juce::jmax (width / 5 - 30, 0), juce::jmax (height / 10, 0) };
}

void renderResult()
{
    const float smoothAmount = gSmoothAmount;
    const float toneAmount = gToneAmount;

    if (gOriginalImage.isNull())
    {
        gResultImage = {};
        spareResult = {};
        resultReductions.clear();
        spareReductions.clear();
        return;
    }

    // None are valid until this composition is done, so that one that fails half way leaves none
    // that belong to another result. The last ones become the spare, as the last result does.
    auto reductionBuffers = std::exchange (spareReductions, ReducedCopies());
    spareReductions = std::exchange (resultReductions, ReducedCopies());

    // The new result goes into the spare only while nobody else holds it; otherwise into a new
    // image, so that a result handed out earlier (to a view, to Save) never changes.
    auto result = std::exchange (spareResult, juce::Image());

    // Every byte of the copy is the blend's, so it is written once rather than copied first.
    // Layers that do not match the photo (never the case after a run or an Open) blend nothing.
    if (sameLayout (gOriginalImage, gSmoothLayer) && sameLayout (gOriginalImage, gToneLayer))
    {
        blendLayersInto (result, gOriginalImage, gSmoothLayer, gToneLayer, smoothAmount, toneAmount);
    }
    else
    {
        jassertfalse;
        copyImageInto (gOriginalImage, result);
    }

    spareResult = std::exchange (gResultImage, std::move (result));

    // The context is gone before the reduced copies read the result.
    {
        juce::Graphics g (gResultImage);

        if (gWatermarkEnabled)
        {
            const auto box = getWatermarkBox (gResultImage.getWidth(), gResultImage.getHeight()).toFloat();

            // An empty box would leave the logo at its own coordinates and size: too small a photo
            // gets no watermark.
            if (! gWatermarkPath.isEmpty() && ! box.isEmpty())
                g.fillPath (gWatermarkPath, gWatermarkPath.getTransformToScaleToFit (box, true, juce::Justification::centred));
        }

        if (gLocateFacesEnabled)
        {
            auto& random = juce::Random::getSystemRandom();

            for (const auto& square : gFaceSquares)
            {
                const auto blue = (juce::uint8) random.nextInt (256);
                const auto green = (juce::uint8) random.nextInt (256);
                const auto red = (juce::uint8) random.nextInt (256);

                g.setColour (juce::Colour (red, green, blue));
                g.drawRect (square.toFloat(), 7.5f);
            }
        }
    }

    makeReductionsOfResult (std::move (reductionBuffers));
}

const ReducedCopies& getReducedCopiesOfResult()
{
    return resultReductions;
}

void finishProcessing()
{
    tellEditor (gEditorCallbacks.stopWaitingAnimations);

    renderResult();

    // Made before the lock, so that the views' copies are made before the message thread is held
    // and what the views let go of is freed after it is free again.
    ImageHandover handover (gResultImage, gEditorCallbacks.showResult ? EditorCallbacks::resultViewCount : 0,
                            getReducedCopiesOfResult());
    const MessageThreadLock lock;

    if (lock.lockWasGained())
        tellEditor (gEditorCallbacks.showResult, handover);
}
