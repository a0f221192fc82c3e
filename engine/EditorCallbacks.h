#pragma once

#include "engine/ImageHandover.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <mutex>
#include <utility>

// What the engine tells the editor while it loads a photo and runs processing, without knowing
// the editor's classes. The component that owns what a callback reaches installs it in its
// constructor and clears it in its destructor; the engine skips a callback that is empty.
// A worker calls them only while it holds the message thread still (MessageThreadLock), except
// stopWaitingAnimations, which the views make safe to call without it.

// A callback that a worker reaches without holding the message thread still (it calls it, or asks
// whether one is installed before it takes the lock), while the message thread may install or
// clear it at any time. Each of these is done under a lock of its own, and a call holds it
// throughout: once clearing has returned, no call is under way, so the component that installed
// the callback can go.
template <typename Signature>
class LockedCallback
{
public:
    LockedCallback() = default;
    LockedCallback (const LockedCallback& other) : function (other.get()) {}

    LockedCallback& operator= (const LockedCallback& other)
    {
        auto copy = other.get();
        const std::lock_guard<std::recursive_mutex> guard (mutex);
        function = std::move (copy);
        return *this;
    }

    LockedCallback& operator= (std::function<Signature> newFunction)
    {
        const std::lock_guard<std::recursive_mutex> guard (mutex);
        function = std::move (newFunction);
        return *this;
    }

    explicit operator bool() const
    {
        const std::lock_guard<std::recursive_mutex> guard (mutex);
        return static_cast<bool> (function);
    }

    // Does nothing when no callback is installed.
    template <typename... Args>
    void operator() (Args&&... args) const
    {
        const std::lock_guard<std::recursive_mutex> guard (mutex);

        if (function)
            function (std::forward<Args> (args)...);
    }

private:
    std::function<Signature> get() const
    {
        const std::lock_guard<std::recursive_mutex> guard (mutex);
        return function;
    }

    // Recursive: a callback may ask about itself.
    mutable std::recursive_mutex mutex;
    std::function<Signature> function;
};

struct EditorCallbacks
{
    // The left panel: enabled while no run is under way; its sliders back at 9 and 1 for a new
    // photo, each notifying its action asynchronously when its value changes.
    std::function<void (bool enabled)> setLeftPanelEnabled;
    std::function<void()> resetSliders;

    // The right panel: the Locate Faces toggle is disabled during a run and switched off, without
    // notification, for a new photo. The face list repaints its rows as they are, or refreshes
    // them, taking the row count anew from gFaceThumbnails.
    std::function<void (bool enabled)> setLocateFacesToggleEnabled;
    std::function<void()> switchLocateFacesOff;
    std::function<void()> repaintFaceList;
    std::function<void()> refreshFaceList;

    // The views: the compare-left view shows a new photo whole; the single and compare-right
    // views animate while a run works and then show its result.
    std::function<void (const juce::Image& photo)> showNewPhoto;
    std::function<void()> startWaitingAnimations;
    LockedCallback<void()> stopWaitingAnimations;
    // showResult gives each of them the handover's image and one of the copies it made
    // beforehand, so that the worker holds the message thread only for the exchange. The worker
    // asks whether it is installed before it holds the message thread, to make those copies.
    LockedCallback<void (ImageHandover& result)> showResult;
    static constexpr int resultViewCount = 2;

    // The Open action's alerts, on the message thread: a photo that cannot be opened, and the
    // question whether to open a reduced copy of one too large for this machine (true for yes;
    // without an editor to ask, the photo is not opened).
    std::function<void()> showInvalidImage;
    std::function<bool()> askToOpenReducedCopy;
};

extern EditorCallbacks gEditorCallbacks;

// Calls the callback if the editor has installed one.
template <typename Callback, typename... Args>
void tellEditor (const Callback& callback, Args&&... args)
{
    if (callback)
        callback (std::forward<Args> (args)...);
}
