#include "ui/DesktopWorkArea.h"

#include <gtest/gtest.h>

#include <optional>

// The window manager publishes one free area across all displays; each display keeps its overlap.
TEST (DesktopWorkArea, TheDisplaysPartOfThePublishedArea)
{
    using Area = juce::Rectangle<int>;
    const struct { Area userArea; std::optional<Area> published; Area expected; } cases[] = {
        { { 0, 0, 1366, 768 }, std::nullopt, { 0, 0, 1366, 768 } },                  // no window manager
        { { 0, 0, 1366, 768 }, Area { 0, 28, 1366, 740 }, { 0, 28, 1366, 740 } },    // panel at the top
        { { 0, 0, 1280, 720 }, Area { 64, 0, 1216, 720 }, { 64, 0, 1216, 720 } },    // dock on the left
        { { 1366, 0, 1920, 1080 }, Area { 0, 0, 3286, 1050 }, { 1366, 0, 1920, 1050 } }, // second display
        { { 0, 0, 1366, 768 }, Area { 2000, 0, 800, 600 }, { 0, 0, 1366, 768 } },    // nothing in common
    };

    for (const auto& c : cases)
        EXPECT_EQ (workAreaWithin (c.userArea, c.published), c.expected)
            << c.userArea.toString() << " gave " << workAreaWithin (c.userArea, c.published).toString();
}
