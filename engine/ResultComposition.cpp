#include "engine/ResultComposition.h"

#include "engine/EditorCallbacks.h"
#include "engine/ImageAllocation.h"
#include "engine/ImageHandover.h"
#include "engine/MessageThreadLock.h"
#include "engine/ParallelRows.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace
{
void blendValues (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n, std::uint8_t* out,
                  size_t count, float s, float keep, float t, float keepTone)
{
    for (size_t i = 0; i < count; ++i)
    {
        const float v = (((float) o[i] * keep) + ((float) m[i] * s)) * keepTone + ((float) n[i] * t);
        // Clamped first, so the conversion truncates toward zero within 0..255.
        out[i] = (std::uint8_t) (int) (v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
    }
}

bool sameLayout (const juce::Image& a, const juce::Image& b)
{
    return a.getFormat() == b.getFormat() && a.getBounds() == b.getBounds();
}
} // namespace

juce::Image blendLayers (const juce::Image& photo, const juce::Image& smoothLayer, const juce::Image& toneLayer,
                         float smoothAmount, float toneAmount, int minRowsPerBand)
{
    const auto format = photo.getFormat();

    if (photo.isNull() || ! sameLayout (photo, smoothLayer) || ! sameLayout (photo, toneLayer)
         || (format != juce::Image::RGB && format != juce::Image::ARGB))
        throw std::invalid_argument ("layers that do not match the photo");

    auto result = allocateImage (format, photo.getWidth(), photo.getHeight(), false, *photo.getPixelData()->createType());

    const juce::Image::BitmapData o (photo, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData m (smoothLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData n (toneLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    const float keep = 1.0f - smoothAmount;
    const float keepTone = 1.0f - toneAmount;
    const auto rowBytes = (size_t) photo.getWidth() * (size_t) out.pixelStride;

    parallelForRows (photo.getHeight(), [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            auto* line = out.getLinePointer (y);
            blendValues (o.getLinePointer (y), m.getLinePointer (y), n.getLinePointer (y), line,
                         rowBytes, smoothAmount, keep, toneAmount, keepTone);

            if (format == juce::Image::ARGB)
                for (size_t x = juce::PixelARGB::indexA; x < rowBytes; x += 4)
                    line[x] = 255;

            std::memset (line + rowBytes, 0, (size_t) out.lineStride - rowBytes);
        }
    }, minRowsPerBand);

    return result;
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
        return;
    }

    // Every byte of the copy is the blend's, so it is written once rather than copied first.
    // Layers that do not match the photo (never the case after a run or an Open) blend nothing.
    if (sameLayout (gOriginalImage, gSmoothLayer) && sameLayout (gOriginalImage, gToneLayer))
    {
        gResultImage = blendLayers (gOriginalImage, gSmoothLayer, gToneLayer, smoothAmount, toneAmount);
    }
    else
    {
        jassertfalse;
        gResultImage = copyImage (gOriginalImage);
    }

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

void finishProcessing()
{
    tellEditor (gEditorCallbacks.stopWaitingAnimations);

    renderResult();

    // Made before the lock, so that the views' copies are made before the message thread is held
    // and what the views let go of is freed after it is free again.
    ImageHandover handover (gResultImage, gEditorCallbacks.showResult ? EditorCallbacks::resultViewCount : 0);
    const MessageThreadLock lock;

    if (lock.lockWasGained())
        tellEditor (gEditorCallbacks.showResult, handover);
}
