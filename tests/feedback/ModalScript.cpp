/*
 * Answers modal components from a 20 ms timer: each tick hands a newly appeared modal component to
 * the next step, and then waits on that component until it goes away. findFeedbackForm lets steps
 * reach the feedback form inside an alert window.
 */
#include "ModalScript.h"

#include "feedback/FeedbackDialogComponent.h"

#include <gtest/gtest.h>

ModalScript::ModalScript (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun))
{
    startTimer (20);
}

ModalScript::~ModalScript()
{
    stopTimer();
}

void ModalScript::timerCallback()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();

    if (modal == nullptr)
    {
        // Cleared so that a new modal component at the same address as the one just closed still
        // counts as new.
        actedOn = nullptr;
        return;
    }

    // Still closing after the last step (an asynchronous click in flight), or stuck.
    if (modal == actedOn)
    {
        // At 20 ms a tick, 500 ticks make 10 s. The test is for equality, so a component that
        // stays open is reported and closed only once.
        if (++ticksWaited == stallTicks)
        {
            ADD_FAILURE() << "Modal component \"" << modal->getName() << "\" stayed open";
            modal->exitModalState (0);
        }

        return;
    }

    actedOn = modal;
    ticksWaited = 0;

    if (next == steps.size())
    {
        ADD_FAILURE() << "Unexpected modal component \"" << modal->getName() << "\"";
        modal->exitModalState (0);
        return;
    }

    steps[next++] (*modal);
}

FeedbackDialogComponent* findFeedbackForm (juce::Component& modal)
{
    if (auto* window = dynamic_cast<juce::AlertWindow*> (&modal))
        if (window->getNumCustomComponents() == 1)
            return dynamic_cast<FeedbackDialogComponent*> (window->getCustomComponent (0));

    return nullptr;
}
