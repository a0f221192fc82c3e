/*
 * Swaps an environment variable for the life of one object. The constructor saves any old value in
 * previous, then sets or removes the variable. The destructor puts previous back, or removes the
 * variable if there was none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or, with nothing, removes) an environment variable and puts the old value back after.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (std::string nameToSet, const std::optional<std::string>& value)
        : name (std::move (nameToSet))
    {
        if (const auto* old = std::getenv (name.c_str()))
            previous = old;

        if (value)
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous)
            setenv (name.c_str(), previous->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    // Copying is barred because a copy's destructor would restore the variable a second time.
    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
