#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one reader of the kernel's "Name:   value kB" text files (/proc/meminfo,
// /proc/self/status), for the memory budget, the tests and the benchmarks.

// A field's value in bytes (a value given in kB is multiplied out); nothing when the field is
// missing or its value is not a whole number that fits.
std::optional<std::uint64_t> procFieldBytes (std::string_view text, std::string_view name);

// The same, read from a file now ("/proc/self/status", "VmHWM").
std::optional<std::uint64_t> readProcFieldBytes (const char* file, std::string_view name);

// A whole small file of the kernel's as text; empty when it cannot be read.
std::string readKernelTextFile (const std::string& file);
