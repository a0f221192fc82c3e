/*
 * An empty image when there is no window; otherwise the window's whole local area, drawn at scale
 * one.
 */
#include "feedback/MainWindowSnapshot.h"

juce::Image snapshotMainWindow (juce::Component* mainWindow)
{
    if (mainWindow == nullptr)
        return {};

    return mainWindow->createComponentSnapshot (mainWindow->getLocalBounds(), true, 1.0f);
}
