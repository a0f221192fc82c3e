#include "ui/DialogPlacement.h"

#include "ui/DesktopWorkArea.h"
#include "ui/LeftComponentsSidePanel.h"

#include <memory>

namespace
{
// Room left between a dialog that had to be made smaller and the edges of the free area.
constexpr int freeAreaMargin = 8;

// The framework's alert layout: the window at most this share of the display's width, its custom
// content a tenth of the window's width in from the left, and 10 pixels between the content and
// the window's bottom.
constexpr float alertWidthShareOfDisplay = 0.7f;
constexpr float contentShareOfAlertWidth = 0.8f;
constexpr int gapBelowContent = 10;

bool fitsIn (const juce::AlertWindow& alert, const juce::Component& content, juce::Rectangle<int> area)
{
    return alert.getWidth() <= area.getWidth() && alert.getHeight() <= area.getHeight()
           && content.getRight() <= alert.getWidth() && content.getBottom() <= alert.getHeight();
}

// Lays the alert out again around content of a new size, as adding it first did.
void layOutAgain (juce::AlertWindow& alert, juce::Component& content)
{
    for (int i = 0; i < alert.getNumCustomComponents(); ++i)
    {
        if (alert.getCustomComponent (i) == &content)
        {
            alert.removeCustomComponent (i);
            alert.addCustomComponent (&content);
            return;
        }
    }
}

std::unique_ptr<juce::AlertWindow> makeAlertOverEditor (juce::MessageBoxIconType icon, const juce::String& title,
                                                        const juce::String& message, const juce::String& button1,
                                                        const juce::String& button2, int numButtons)
{
    // The framework's own alert, as its message boxes make it; only its place is ours.
    std::unique_ptr<juce::AlertWindow> alert (juce::LookAndFeel::getDefaultLookAndFeel()
                                                  .createAlertWindow (title, message, button1, button2, {}, icon,
                                                                      numButtons, nullptr));
    centreDialogOver (*alert, editorWindow());
    return alert;
}
} // namespace

juce::Component* editorWindow()
{
    if (gLeftPanel == nullptr)
        return nullptr;

    auto* window = gLeftPanel->getTopLevelComponent();
    return window->isOnDesktop() ? window : nullptr;
}

juce::Rectangle<int> freeAreaAround (const juce::Component* window)
{
    if (window != nullptr)
        return desktopWorkAreaFor (window->getScreenBounds());

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return desktopWorkAreaFor (display->userArea);

    return {};
}

void centreDialogOver (juce::Component& dialog, const juce::Component* window)
{
    const auto free = freeAreaAround (window);
    const auto centre = window != nullptr ? window->getScreenBounds().getCentre() : free.getCentre();
    const auto bounds = dialog.getBounds().withCentre (centre);

    dialog.setBounds (free.isEmpty() ? bounds : bounds.constrainedWithin (free));
}

void fitAlertOver (juce::AlertWindow& alert, juce::Component& content, const juce::Component* window)
{
    const auto free = freeAreaAround (window);
    const auto room = free.reduced (freeAreaMargin);

    if (! free.isEmpty() && ! fitsIn (alert, content, free))
    {
        const juce::Point<int> smallest { content.getWidth() / 2, content.getHeight() / 2 };

        // Narrower content makes the framework lay out a narrower alert, whose title and message
        // may then take more lines: the height is settled after the width.
        if (content.getRight() > alert.getWidth() || alert.getWidth() > room.getWidth())
        {
            const auto widestAlert = juce::jmin ((float) alert.getParentWidth() * alertWidthShareOfDisplay,
                                                 (float) room.getWidth());
            const auto width = juce::jlimit (smallest.x, content.getWidth(),
                                             (int) (widestAlert * contentShareOfAlertWidth));
            content.setSize (width, content.getHeight());
            layOutAgain (alert, content);
        }

        const auto lowest = room.getHeight() - gapBelowContent - content.getY();

        if (content.getBottom() + gapBelowContent > room.getHeight() || content.getBottom() > alert.getHeight())
            content.setSize (content.getWidth(), juce::jlimit (smallest.y, content.getHeight(), lowest));

        alert.setSize (alert.getWidth(), content.getBottom() + gapBelowContent);
    }

    centreDialogOver (alert, window);
}

void showMessageOverEditor (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& buttonText)
{
    auto alert = makeAlertOverEditor (icon, title, message, buttonText.isNotEmpty() ? buttonText : TRANS ("OK"), {}, 1);
    // The modal manager deletes it when it is dismissed.
    alert.release()->enterModalState (true, nullptr, true);
}

bool askOkCancelOverEditor (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& okText, const juce::String& cancelText)
{
    auto alert = makeAlertOverEditor (icon, title, message, okText, cancelText, 2);
    return alert->runModalLoop() == 1;
}
