#pragma once

#include <cstddef>

// Data compiled into the program from the files in this folder (see CMakeLists.txt here).

// The photo shown at start: a JPEG, 409 x 560.
extern const unsigned char samplePhoto[];
extern const std::size_t samplePhotoSize;

// Shapes in juce::Path's stream format (juce::Path::loadPathFromData), drawn by
// tools/MakePathData.cpp: the logo, about twice as wide as high, and the left panel's row icons.
extern const unsigned char logoPathData[];
extern const std::size_t logoPathDataSize;
extern const unsigned char openIconPathData[];
extern const std::size_t openIconPathDataSize;
extern const unsigned char saveIconPathData[];
extern const std::size_t saveIconPathDataSize;
extern const unsigned char feedbackIconPathData[];
extern const std::size_t feedbackIconPathDataSize;
extern const unsigned char aboutIconPathData[];
extern const std::size_t aboutIconPathDataSize;

// The About box's text: UTF-8, not NUL-terminated.
extern const unsigned char aboutText[];
extern const std::size_t aboutTextSize;
