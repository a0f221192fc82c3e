#include "ui/DesktopWorkArea.h"

#include <gtest/gtest.h>

#include <optional>

// The window manager publishes one free area across all displays, in physical pixels; each display
// keeps its overlap, in the framework's units of `scale` pixels.
TEST (DesktopWorkArea, TheDisplaysPartOfThePublishedArea)
{
    using Area = juce::Rectangle<int>;
    const struct { Area userArea; std::optional<Area> published; double scale; Area expected; } cases[] = {
        { { 0, 0, 1366, 768 }, std::nullopt, 1.0, { 0, 0, 1366, 768 } },                  // no window manager
        { { 0, 0, 1366, 768 }, Area { 0, 28, 1366, 740 }, 1.0, { 0, 28, 1366, 740 } },    // panel at the top
        { { 0, 0, 1280, 720 }, Area { 64, 0, 1216, 720 }, 1.0, { 64, 0, 1216, 720 } },    // dock on the left
        { { 1366, 0, 1920, 1080 }, Area { 0, 0, 3286, 1050 }, 1.0, { 1366, 0, 1920, 1050 } }, // second display
        { { 0, 0, 1366, 768 }, Area { 2000, 0, 800, 600 }, 1.0, { 0, 0, 1366, 768 } },    // nothing in common
        // A 1920 x 1080 display at 1.5 and at 2 pixels a unit.
        { { 0, 0, 1280, 720 }, Area { 0, 42, 1920, 1038 }, 1.5, { 0, 28, 1280, 692 } },   // panel at the top
        { { 0, 0, 1280, 720 }, Area { 0, 0, 1920, 1032 }, 1.5, { 0, 0, 1280, 688 } },     // panel at the bottom
        { { 0, 0, 960, 540 }, Area { 0, 56, 1920, 1024 }, 2.0, { 0, 28, 960, 512 } },     // panel at the top
        { { 0, 0, 960, 540 }, Area { 128, 0, 1792, 1080 }, 2.0, { 64, 0, 896, 540 } },    // dock on the left
        { { 0, 0, 960, 540 }, std::nullopt, 2.0, { 0, 0, 960, 540 } },                    // no window manager
    };

    for (const auto& c : cases)
        EXPECT_EQ (workAreaWithin (c.userArea, c.published, c.scale), c.expected)
            << c.userArea.toString() << " at scale " << c.scale << " gave "
            << workAreaWithin (c.userArea, c.published, c.scale).toString();
}
