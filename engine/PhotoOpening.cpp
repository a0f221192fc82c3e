#include "engine/PhotoOpening.h"

#include "engine/ImageAllocation.h"
#include "engine/ImageConversion.h"
#include "engine/MemoryBudget.h"
#include "engine/PhotoHeader.h"
#include "localisation/StringLookup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>

namespace
{
// The decoder's own limits; beyond them it refuses the picture.
constexpr std::uint64_t maxDecodedSide = 1 << 20;
constexpr std::uint64_t maxDecodedPixels = 1 << 30;

std::uint64_t dividedRoundingUp (std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

std::uint64_t fileSize (const juce::String& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size (std::filesystem::u8path (path.toStdString()), error);
    return error ? 0 : (std::uint64_t) size;
}
} // namespace

PhotoToOpen decodePhotoToOpen (juce::String path, const std::function<bool()>& askToReduce)
{
    const auto header = readPhotoHeader (path);

    if (! header)
        return {};

    // A run's images can be no larger than the framework takes (4 bytes a pixel at most), so
    // larger photos are treated as too large for the memory.
    const auto available = std::min (availableMemory(), maxImageBytes / 4 * runBytesPerPixel);

    if (runFitsInMemory (header->width, header->height, available))
        return { decodeImageFile (path) };

    // (A JPEG's sides stay far below this.)
    if (header->width > maxDecodedSide || header->height > maxDecodedSide)
        return {};

    const auto target = largestSizeThatFits ((int) header->width, (int) header->height, available);

    if (target.width <= 0 || target.height <= 0)
        return {};

    // A JPEG decodes reduced by 2, 4 or 8: the most that still leaves at least the target size,
    // which the area filter then brings down to exactly that.
    std::uint64_t reduction = 1;

    if (header->format == PhotoFormat::jpeg)
        while (reduction < 8 && dividedRoundingUp (header->width, reduction * 2) >= (std::uint64_t) target.width
               && dividedRoundingUp (header->height, reduction * 2) >= (std::uint64_t) target.height)
            reduction *= 2;

    const auto decodedWidth = dividedRoundingUp (header->width, reduction);
    const auto decodedHeight = dividedRoundingUp (header->height, reduction);
    const auto decodeBytes = fileSize (path) + 3 * decodedWidth * decodedHeight
                           + 3 * (std::uint64_t) target.width * (std::uint64_t) target.height;

    if (decodedWidth > maxDecodedSide || decodedHeight > maxDecodedSide
        || decodedWidth * decodedHeight > maxDecodedPixels || decodeBytes > available)
        return {};

    if (! askToReduce())
        return { {}, true };

    return { decodeReducedImageFile (path, (int) reduction, target.width, target.height) };
}

bool askToOpenReducedCopy()
{
    const auto localised = [] (const wchar_t* key) { return juce::String (getLocalisedString (key).c_str()); };

    // The tables have no Yes and No: the framework's own button texts.
    juce::AlertWindow window (localised (L"IDS_OPEN"), localised (L"IDS_RESOLUTION_LIMIT_X86"),
                              juce::AlertWindow::QuestionIcon, nullptr);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    window.addButton (TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return window.runModalLoop() == 1;
}
