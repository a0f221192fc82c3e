#include "feedback/MainWindowSnapshot.h"

#include "app/MainWindow.h"

juce::Image snapshotMainWindow()
{
    if (gMainWindow == nullptr)
        return {};

    return gMainWindow->createComponentSnapshot (gMainWindow->getLocalBounds(), true, 1.0f);
}
