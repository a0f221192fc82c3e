#include "ui/DialogPlacement.h"

#include "ui/AlertMessageLines.h"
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

class PlacementKeeper;

// Ends what the program's dialogs hold of the framework's timers before its timer thread goes at
// shutdown. The framework deletes its shutdown objects newest first, the timer thread among them
// and the modal manager with the alerts still up after it; a window's timer still running then is
// left in the old thread's queue, and stopping it when the window goes corrupts the queue of the
// thread that the window's own deletion starts again. This is made after the timer thread (right
// after a keeper first starts its timer), so it goes first: the keepers stop, and the message
// alerts still up are deleted while the timers work.
class DialogsAtShutdown final : private juce::DeletedAtShutdown
{
public:
    static DialogsAtShutdown& get()
    {
        if (instance == nullptr)
            instance = new DialogsAtShutdown();

        return *instance;
    }

    static void forget (PlacementKeeper& keeper)
    {
        if (instance != nullptr)
            instance->runningKeepers.removeFirstMatchingValue (&keeper);
    }

    juce::Array<PlacementKeeper*> runningKeepers;
    // Owned by the modal manager until then.
    juce::Array<juce::Component::SafePointer<juce::Component>> messageAlerts;

private:
    DialogsAtShutdown() = default;
    ~DialogsAtShutdown() override;

    static inline DialogsAtShutdown* instance = nullptr;
};

// Keeps a dialog where the program put it, and painted, while the window manager takes the
// window on. The framework reads the window's place and size back from the desktop at each change
// the window manager reports. On a busy machine those readings can be stale (the window manager
// is still working through the moves that laid the dialog out, or has framed the window but not
// yet moved the frame into place): the framework then moves the dialog to what it read, the
// display's corner or an earlier size, and clips the first paint to that size, which can leave
// the dialog unpainted until the mouse passes over it. Such a change is undone and the dialog
// painted again, until the user first presses a mouse button (a dialog may be dragged), a few
// seconds after the dialog shows, or a window manager that insists on its own place has had it
// enough times. It ends when its dialog goes or the framework shuts down, whichever comes first.
class PlacementKeeper final : public juce::ReferenceCountedObject,
                              private juce::ComponentListener,
                              private juce::Timer
{
public:
    static void keep (juce::Component& dialog)
    {
        auto& properties = dialog.getProperties();

        if (auto* keeper = dynamic_cast<PlacementKeeper*> (properties[propertyName].getObject()))
        {
            keeper->keepWhereItIs();
            return;
        }

        const juce::ReferenceCountedObjectPtr<PlacementKeeper> keeper (new PlacementKeeper (dialog));
        keeper->keepWhereItIs();
        properties.set (propertyName, keeper.get());
    }

    ~PlacementKeeper() override { stopKeeping(); }

    void stopKeeping()
    {
        stopTimer();
        DialogsAtShutdown::forget (*this);

        if (listening && dialog != nullptr)
            dialog->removeComponentListener (this);

        listening = false;
    }

private:
    static constexpr const char* propertyName = "placementKeeper";
    static constexpr int settleMilliseconds = 5000;
    static constexpr int repaintMilliseconds = 200;
    // A window manager that insists on another place is let have it.
    static constexpr int mostReverts = 20;

    explicit PlacementKeeper (juce::Component& dialogToKeep) : dialog (&dialogToKeep) {}

    void keepWhereItIs()
    {
        wanted = dialog->getBounds();
        reverts = 0;

        if (! listening)
            dialog->addComponentListener (this);

        listening = true;

        if (dialog->isVisible())
            startSettling();
    }

    void startSettling()
    {
        settledAt = juce::Time::getMillisecondCounter() + (juce::uint32) settleMilliseconds;
        startTimer (repaintMilliseconds);
        DialogsAtShutdown::get().runningKeepers.addIfNotAlreadyThere (this);
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        const auto now = dialog->getBounds();

        if (now == wanted)
            return;

        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || reverts >= mostReverts)
        {
            stopKeeping();
            return;
        }

        ++reverts;
        dialog->setBounds (wanted);
    }

    void componentVisibilityChanged (juce::Component&) override
    {
        if (dialog->isVisible() && ! isTimerRunning())
            startSettling();
    }

    void componentBeingDeleted (juce::Component&) override { stopKeeping(); }

    void timerCallback() override
    {
        dialog->repaint();

        if (juce::Time::getMillisecondCounter() >= settledAt)
            stopKeeping();
    }

    // Null once the dialog is gone; the keeper lives in the dialog's properties, but may be let go
    // of before it.
    const juce::Component::SafePointer<juce::Component> dialog;
    juce::Rectangle<int> wanted;
    juce::uint32 settledAt = 0;
    int reverts = 0;
    bool listening = false;
};

DialogsAtShutdown::~DialogsAtShutdown()
{
    instance = nullptr;

    // The keepers first: a deleted alert takes its keeper with it.
    for (auto* keeper : runningKeepers)
        keeper->stopKeeping();

    for (auto& alert : messageAlerts)
        alert.deleteAndZero();
}

// The framework gives each button of a question its text's first letter as a second shortcut, and
// reads whether a shortcut is held from the keyboard's state, by the key its character is a keysym
// of. A character above Latin-1 is no keysym: it reads a slot of no key, which the framework fills
// with stray bytes when a window gains the focus, so it often reads as held, and a button whose
// shortcut reads as held does not click when Return or Escape is let go. Such a button keeps only
// the keys that can be read.
void keepReadableShortcuts (juce::AlertWindow& alert)
{
    for (auto* child : alert.getChildren())
    {
        auto* const button = dynamic_cast<juce::Button*> (child);

        if (button == nullptr)
            continue;

        const juce::KeyPress letter ((int) juce::CharacterFunctions::toLowerCase (button->getButtonText()[0]), 0, 0);

        if (letter.getKeyCode() <= 0xff || ! button->isRegisteredForShortcut (letter))
            continue;

        juce::Array<juce::KeyPress> readable;

        for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
            if (button->isRegisteredForShortcut (juce::KeyPress (key)))
                readable.add (juce::KeyPress (key));

        button->clearShortcuts();

        for (const auto& key : readable)
            button->addShortcut (key);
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
    keepReadableShortcuts (*alert);
    breakAlertMessageToFit (*alert, message);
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
    PlacementKeeper::keep (dialog);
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
    // The modal manager deletes it when it is dismissed, or the framework's shutdown before that.
    const juce::Component::SafePointer<juce::Component> shown (alert.get());
    alert.release()->enterModalState (true, nullptr, true);
    auto& alerts = DialogsAtShutdown::get().messageAlerts;
    alerts.removeIf ([] (const auto& dismissed) { return dismissed == nullptr; });
    alerts.add (shown);
}

bool askOkCancelOverEditor (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& okText, const juce::String& cancelText)
{
    auto alert = makeAlertOverEditor (icon, title, message, okText, cancelText, 2);
    return alert->runModalLoop() == 1;
}
