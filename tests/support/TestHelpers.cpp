/*
 * Runs the JUCE message loop for the tests, compares images, builds mouse events and clicks
 * components through their windows. It also finds test files and makes temporary folders.
 * samePixels reads pixels only after sameSizeAndFormat passes. The overloads without a point or
 * with int coordinates forward to the fuller forms.
 */
#include "tests/support/TestHelpers.h"

namespace testing_support
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        // Past the deadline the condition is checked once more, so a state reached during the last
        // pump still counts.
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        // Pumping in 5 ms slices keeps the condition polled often. A condition that already holds
        // returns true without pumping.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

::testing::AssertionResult sameSizeAndFormat (const juce::Image& a, const juce::Image& b)
{
    // Null images fail here, so two null images never match.
    if (! a.isValid() || ! b.isValid())
        return ::testing::AssertionFailure() << "a null image";

    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return ::testing::AssertionFailure() << "the images differ in size or format";

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
{
    if (auto alike = sameSizeAndFormat (a, b); ! alike)
        return alike;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    // Both bitmaps share a's size after the check above. The scan stops at the first differing
    // pixel and reports its coordinates.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";

    return ::testing::AssertionSuccess();
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();

    // The event and mouse-down share one position and time, with one click, not dragged, and the
    // component as both target and originator.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

juce::MouseEvent mouseEventAt (juce::Component& component, int x, int y)
{
    return mouseEventAt (component, juce::Point<int> (x, y).toFloat());
}

void clickThroughItsWindow (juce::Component& target)
{
    // The centre of the local bounds, e.g. (50, 20) for a 100 x 40 component.
    clickThroughItsWindow (target, target.getLocalBounds().getCentre());
}

void clickThroughItsWindow (juce::Component& target, juce::Point<int> position)
{
    auto* peer = target.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "\"" << target.getName() << "\" is not on the screen";
        return;
    }

    // The peer takes points in its top-level component's coordinates, not the target's.
    const auto at = peer->getComponent().getLocalPoint (&target, position).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto time = juce::Time::currentTimeMillis();

    // Move, press, release, with times one millisecond apart so they arrive in order.
    peer->handleMouseEvent (mouse, at, {}, pressure, 0.0f, time);
    peer->handleMouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, pressure, 0.0f, time + 1);
    peer->handleMouseEvent (mouse, at, {}, pressure, 0.0f, time + 2);
}

juce::File mediaFile (const juce::String& name)
{
    return juce::File (LUMETTA_MEDIA_DIR).getChildFile (name);
}

juce::File samplePhotoFile()
{
    return juce::File (LUMETTA_SOURCE_DIR).getChildFile ("resources/SamplePhoto.jpg");
}

// createTempFile gives a fresh name in the temp directory, which becomes the folder.
TemporaryFolder::TemporaryFolder()
    : folder (juce::File::createTempFile ("lumetta-test"))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}
} // namespace testing_support
