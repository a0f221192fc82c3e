#pragma once

// What the benchmark programs share: JUCE set up as in the tests, interleaved timing with
// medians, and a photo loaded into the editing state as an Open would leave it.

#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "engine/ProcFields.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <functional>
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

struct JuceEnvironment : private NoApplicationObject
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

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
