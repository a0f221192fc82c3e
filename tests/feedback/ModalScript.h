#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Answers the modal loops a test starts: each step is given the next modal component that
// appears and must close it or make it go away (directly or through an asynchronous click).
// A modal component left over when the steps have run out is closed with 0 and fails the test.
class ModalScript : private juce::Timer
{
public:
    using Step = std::function<void (juce::Component& modal)>;

    explicit ModalScript (std::vector<Step> steps);
    ~ModalScript() override;

    bool allStepsRan() const noexcept { return next == steps.size(); }

private:
    void timerCallback() override;

    std::vector<Step> steps;
    size_t next = 0;
    juce::Component* actedOn = nullptr;
    int ticksWaited = 0;
    static constexpr int stallTicks = 500; // 10 s
};

class FeedbackDialogComponent;

// The feedback form hosted by a modal alert window, or null.
FeedbackDialogComponent* findFeedbackForm (juce::Component& modal);
