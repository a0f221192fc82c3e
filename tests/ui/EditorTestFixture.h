#pragma once

#include "engine/EditingState.h"
#include "engine/MessageThreadLock.h"
#include "engine/ProcessingRun.h"
#include "tests/support/TestHelpers.h"
#include "ui/MainComponent.h"
#include "ui/ZoomedImageComponent.h"

#include <gtest/gtest.h>

#include <memory>

// The editor as the main window holds it, with its start-up run and slider notifications done.
// Afterwards every run has ended, every modal window is gone and the settings are back at their
// start-up values, so that tests do not leak into each other.
class EditorTestFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        gProcessingStepHook = nullptr;
        MessageThreadLock::allowWaits();
        editor = std::make_unique<MainComponent>();
        editor->setBounds (0, 0, 1000, 800);
        testing_support::pumpMessages (50);
        ASSERT_FALSE (isRunUnderWay());
    }

    void TearDown() override
    {
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return ! isRunUnderWay(); }, 60000));
        gProcessingStepHook = nullptr;
        gIsProcessing = false;

        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            testing_support::pumpMessages (20);
        }

        editor.reset();

        gWatermarkPath = {};
        gWatermarkEnabled = true;
        gLocalEnhanceEnabled = false;
        gLocateFacesEnabled = false;
        gSmoothAmount = 0.9f;
        gToneAmount = 0.1f;
        gViewMode = compareViews;
        gVisibleArea = {};
    }

    std::unique_ptr<MainComponent> editor;
};
