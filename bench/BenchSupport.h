#pragma once

// What the benchmark programs share: their command line, JUCE set up as in the tests, the
// machine's load printed beside every figure, the editor built as the program builds it,
// interleaved timing with medians, and a photo loaded into the editing state as an Open would
// leave it.

#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "engine/ProcFields.h"
#include "ui/FontFallbackLookAndFeel.h"
#include "ui/MainComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench
{
// Without an application object JUCE installs no X error handlers, and Xlib's default one
// would end the process on the first harmless error.
struct NoApplicationObject
{
    NoApplicationObject()
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
};

// JUCE set up, with the default look-and-feel the program installs, so that text is measured and
// drawn through the same typefaces.
struct JuceEnvironment : private NoApplicationObject
{
    JuceEnvironment() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~JuceEnvironment() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    juce::ScopedJuceInitialiser_GUI initialiser;
    FontFallbackLookAndFeel lookAndFeel;
};

// Every benchmark takes "<path> [repetitions]": the folder make_bench.sh filled (or one photo)
// and how often each figure is measured.
struct Arguments
{
    juce::File path;
    int repetitions;
};

// The path relative to the working folder; without one, defaultPath when given, otherwise the
// usage line is printed and nothing is returned.
inline std::optional<Arguments> parseArguments (int argc, char** argv, const char* usage, int defaultRepetitions,
                                                const char* defaultPath = nullptr)
{
    if (argc < 2 && defaultPath == nullptr)
    {
        std::printf ("usage: %s %s\n", argv[0], usage);
        return std::nullopt;
    }

    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : defaultPath);
    return Arguments { path, argc > 2 ? std::max (1, std::atoi (argv[2])) : defaultRepetitions };
}

// Figures taken on a shared machine mean little without its load beside them.
inline juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().trim();
}

inline void printLoadAverage()
{
    std::printf ("load average now %s\n", loadAverage().toRawUTF8());
}

// How a benchmark uses the editor: only painted into an image (its start-up messages never
// dispatched), driven through its messages, or also shown as a window of its own.
enum class EditorUse
{
    paintedOnly,
    messagesDispatched,
    onScreen
};

// The editor as the main window holds it, with its start-up photo.
inline std::unique_ptr<MainComponent> makeEditor (int width, int height, EditorUse use)
{
    auto editor = std::make_unique<MainComponent>();
    editor->setBounds (0, 0, width, height);

    if (use == EditorUse::onScreen)
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    if (use != EditorUse::paintedOnly)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    return editor;
}

// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:"); -1 when it is missing.
inline long statusKilobytes (const char* field)
{
    std::string_view name (field);

    if (! name.empty() && name.back() == ':')
        name.remove_suffix (1);

    const auto bytes = readProcFieldBytes ("/proc/self/status", name);
    return bytes ? (long) (*bytes / 1024) : -1;
}

inline double millisecondsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

inline double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

struct Measurement
{
    const char* name;
    std::function<void()> prepare, work;
    std::vector<double> times {};
};

inline double median (const Measurement& m) { return median (m.times); }

// Runs the measurements round by round, interleaved, so that load from elsewhere on the machine
// falls on all of them alike.
inline void measureInterleaved (std::vector<Measurement>& measurements, int repetitions)
{
    for (int i = 0; i < repetitions; ++i)
    {
        for (auto& m : measurements)
        {
            m.prepare();
            m.times.push_back (millisecondsOf (m.work));
        }
    }
}

// The photo as the editing state holds it after an Open and the first step of a run.
inline bool loadPhoto (const juce::File& file)
{
    juce::Image photo;
    matToImage (decodeImageFile (file.getFullPathName()), photo);

    gOriginalImage = photo;
    gSmoothLayer = photo.createCopy();
    gToneLayer = photo.createCopy();
    gResultImage = photo.createCopy();
    imageToMat();
    return photo.isValid();
}
} // namespace bench
