#pragma once

#include <cstddef>

// Data compiled into the program from the files in this folder (see CMakeLists.txt here).
extern const unsigned char samplePhoto[];
extern const std::size_t samplePhotoSize;
