#pragma once

#include <dlib/revision.h>
#include <opencv2/core/version.hpp>

// The engine's own versions of two library steps (engine/EdgePreservingFilter.cpp and
// engine/FrontalFaceDetection.cpp) follow the libraries' code of one version each and were proven
// to give the libraries' results exactly (every byte and every detection, on photos, on random
// pictures of awkward sizes and on every thread count) for OpenCV 4.6.0 and dlib 19.24.0, as
// Debian 12 ships them. They are compiled in only when the installed library is that version;
// against any other version the libraries' own calls do the work, so an update of a library can
// make the program slower but never change what it gives.
//
// The pins can be set from outside only so that a test build can pretend to another version.
#ifndef LUMETTA_PIN_OPENCV_VERSION
 #define LUMETTA_PIN_OPENCV_VERSION 40600 // major * 10000 + minor * 100 + revision
#endif

#ifndef LUMETTA_PIN_DLIB_VERSION
 #define LUMETTA_PIN_DLIB_VERSION 192400 // major * 10000 + minor * 100 + patch
#endif

#define LUMETTA_INSTALLED_OPENCV_VERSION (CV_VERSION_MAJOR * 10000 + CV_VERSION_MINOR * 100 + CV_VERSION_REVISION)
#define LUMETTA_INSTALLED_DLIB_VERSION (DLIB_MAJOR_VERSION * 10000 + DLIB_MINOR_VERSION * 100 + DLIB_PATCH_VERSION)

#define LUMETTA_OWN_EDGE_PRESERVING_FILTER (LUMETTA_INSTALLED_OPENCV_VERSION == LUMETTA_PIN_OPENCV_VERSION)
#define LUMETTA_OWN_FACE_DETECTION (LUMETTA_INSTALLED_DLIB_VERSION == LUMETTA_PIN_DLIB_VERSION)
