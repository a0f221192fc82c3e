/*
 * Finds a field in the kernel's "Name: value" text and gives its value in bytes:
 * readProcFieldBytes reads a whole file with readKernelTextFile and hands the text to
 * procFieldBytes. Lines are scanned in order, and the first one that names the field decides the
 * result, even when its value does not parse.
 */
#include "engine/ProcFields.h"

#include <charconv>
#include <fstream>
#include <sstream>

std::optional<std::uint64_t> procFieldBytes (std::string_view text, std::string_view name)
{
    while (! text.empty())
    {
        const auto end = text.find ('\n');
        auto line = text.substr (0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr (end + 1);

        // The name must be followed at once by a colon, so the name Vm does not match a line
        // starting VmHWM:.
        if (line.substr (0, name.size()) != name || line.substr (name.size(), 1) != ":")
            continue;

        line.remove_prefix (name.size() + 1);
        line.remove_prefix (std::min (line.size(), line.find_first_not_of (" \t")));

        std::uint64_t value = 0;
        const auto [next, error] = std::from_chars (line.data(), line.data() + line.size(), value);

        if (error != std::errc())
            return {};

        line.remove_prefix ((size_t) (next - line.data()));

        while (! line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix (1);

        line.remove_prefix (std::min (line.size(), line.find_first_not_of (" \t")));

        if (line.empty())
            return value;

        // Only kB is scaled: "2048 kB" gives 2097152. Any other unit, or a value whose product
        // would pass UINT64_MAX, gives nothing.
        if (line != "kB" || value > UINT64_MAX / 1024)
            return {};

        return value * 1024;
    }

    return {};
}

std::string readKernelTextFile (const std::string& file)
{
    std::ifstream stream (file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::optional<std::uint64_t> readProcFieldBytes (const char* file, std::string_view name)
{
    return procFieldBytes (readKernelTextFile (file), name);
}
