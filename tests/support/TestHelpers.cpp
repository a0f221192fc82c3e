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
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

juce::File mediaFile (const juce::String& name)
{
    return juce::File (LUMETTA_MEDIA_DIR).getChildFile (name);
}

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
