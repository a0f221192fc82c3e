#include "feedback/FeedbackSubmission.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

TEST (EmailPattern, IsTheWholeTextEcmaScriptPattern)
{
    const auto pattern = makeEmailRegex();
    EXPECT_EQ (pattern.flags(), std::regex::ECMAScript);
    EXPECT_EQ (pattern.mark_count(), 6u);

    // Whole-text match: a valid address inside a longer text is not enough.
    EXPECT_TRUE (std::regex_search ("mail a@b.c now", pattern));
    EXPECT_FALSE (isValidEmail ("mail a@b.c now"));
}

TEST (EmailValidation, AcceptedAndRejectedTexts)
{
    const struct { const char* address; bool valid; } cases[] = {
        { "a@b.c", true },
        { "john@example.com", true },
        { "john.smith@example.com", true },
        { "john_smith@example.com", true },
        { "mail@dept.example.co.uk", true },
        { "John_Doe99@Mail2.Example.COM", true },
        { "9@8.7", true },
        { "a._b@c.d", true },          // the underscore belongs to the second word
        { "a.@b.c", true },            // the second word may be empty
        { "_@_._", true },

        { "jane-doe@example.org", true },
        { "jane+photos@example.org", true },
        { "first.last+tag@mail-server.example.co.uk", true },
        { "a-@b.c", true },            // '+' and '-' anywhere in the words before the at sign
        { "+a_-b@c.d", true },
        { "a@b-c.d", true },
        { "a@b.c-d", true },
        { "a@xn--bcher-kva.example", true }, // several hyphens inside a label

        { "a@b", false },              // no dot after the domain word
        { "a.b.c@d.e", false },        // three words before the at sign
        { "a-b.c+d.e@f.g", false },
        { "a@-b.c", false },           // a label starting or ending with '-'
        { "a@b-.c", false },
        { "a@b.-c", false },
        { "a@b.c-", false },
        { "a@b.c--", false },
        { "a@-.c", false },
        { "a@b+c.d", false },          // '+' in the domain
        { "a@b.c+", false },
        { "a..b@c.d", false },
        { "a@b..c", false },
        { "a@b.c.", false },
        { "@b.c", false },
        { " a@b.c", false },
        { "a@b.c ", false },
        { "a b@c.d", false },
        { "jos\xc3\xa9@b.c", false },  // e-acute in UTF-8
        { "a@b\xc3\xa9.c", false },
        { "a@b.c@d.e", false },
        { "a@@b.c", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidEmail (c.address), c.valid) << '"' << c.address << '"';
}

TEST (EmailValidation, LengthLimitIsTheLongestAddress)
{
    const auto plain = [] (size_t length) { return std::string (length - 4, 'a') + "@b.c"; };
    const auto hyphenated = [] (size_t length) { return std::string (length - 12, 'a') + "+x-y@c-d.org"; };

    for (const auto& ofLength : { std::function<std::string (size_t)> (plain), std::function<std::string (size_t)> (hyphenated) })
    {
        SCOPED_TRACE (ofLength (20));
        EXPECT_TRUE (isValidEmail (ofLength (254)));
        EXPECT_FALSE (isValidEmail (ofLength (255)));
    }
}

// Texts that make a backtracking matcher recurse once per character, or try many splits,
// must come back with an answer instead of ending the program.
TEST (EmailValidation, VeryLongTextsAreRejectedWithoutEndingTheProgram)
{
    const std::string longTexts[] = {
        std::string (100000, 'a') + "@b.c",
        "a@" + std::string (99996, 'b') + ".c",
        [] { std::string s = "a@b"; while (s.size() < 100000) s += ".c"; return s; }(),
        std::string (100000, '_'),
    };

    for (const auto& text : longTexts)
        EXPECT_FALSE (isValidEmail (text)) << text.substr (0, 12) << "... (" << text.size() << " bytes)";
}

// The worst texts that still reach the matcher: many ways to split the words before the failure.
TEST (EmailValidation, WorstTextsWithinTheLimitAreAnswered)
{
    const std::string texts[] = {
        std::string (253, 'a') + "@",
        std::string (126, '_') + "@" + std::string (125, '_') + ".-",
        [] { std::string s = "a_@b"; while (s.size() < 252) s += "._"; return s + "."; }(),
        std::string (120, 'a') + "." + std::string (120, 'a') + "@b.c-",
        std::string (126, '-') + "_" + std::string (125, '+') + "@",
        [] { std::string s = "a@b"; while (s.size() < 249) s += "--b"; return s + ".c-"; }(),
    };

    for (const auto& text : texts)
    {
        ASSERT_LE (text.size(), 254u);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (isValidEmail (text)) << text;
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        std::cout << "  " << text.size() << " bytes answered in " << ms << " ms\n";
    }
}
