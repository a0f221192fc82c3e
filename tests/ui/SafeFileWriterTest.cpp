#include "tests/support/TestHelpers.h"
#include "tests/ui/ScopedTmpfs.h"
#include "ui/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::TemporaryFolder;

namespace
{
juce::MemoryBlock randomBytes (size_t size)
{
    juce::MemoryBlock block (size);
    juce::Random random (42);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

mode_t permissionsOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    // Hidden names included: that is where a temporary file would be left.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

// A write path that takes at most a few bytes a call and is interrupted every other call.
FileWriteFunction shortAndInterrupted()
{
    return [calls = 0] (int descriptor, const void* data, size_t size) mutable -> ssize_t
    {
        if (++calls % 2 == 0)
        {
            errno = EINTR;
            return -1;
        }

        return ::write (descriptor, data, std::min<size_t> (size, 4093));
    };
}

// A write path that writes until the given number of bytes, then fails as the system would.
FileWriteFunction failingAfter (size_t bytes, int error, bool returnsZero = false)
{
    return [written = size_t { 0 }, bytes, error, returnsZero] (int descriptor, const void* data, size_t size) mutable -> ssize_t
    {
        if (written >= bytes)
        {
            if (returnsZero)
                return 0;

            errno = error;
            return -1;
        }

        const auto result = ::write (descriptor, data, std::min (size, bytes - written));

        if (result > 0)
            written += (size_t) result;

        return result;
    };
}
} // namespace

TEST (SafeFileWriter, everyWriteIsCheckedAndAFailureKeepsTheOldFileAndLeavesNothingBehind)
{
    const auto bytes = randomBytes (100000);

    struct Case
    {
        const char* name;
        FileWriteFunction write;
        int error; // 0 when the write succeeds
    };

    const Case cases[] = {
        { "the system's own write", {}, 0 },
        { "short, interrupted writes", shortAndInterrupted(), 0 },
        { "disk full part-way", failingAfter (57344, ENOSPC), ENOSPC },
        { "disk full at once", failingAfter (0, ENOSPC), ENOSPC },
        { "a write that takes nothing", failingAfter (8192, 0, true), ENOSPC },
        { "an I/O error part-way", failingAfter (4096, EIO), EIO },
        { "quota exceeded", failingAfter (99999, EDQUOT), EDQUOT },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder temp;
        const auto target = temp.folder.getChildFile ("photo.png");
        ASSERT_TRUE (target.replaceWithText ("the old picture"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

        const auto result = writeFileSafely (target, bytes.getData(), bytes.getSize(), c.write);

        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("photo.png"));
        EXPECT_EQ (permissionsOf (target), (mode_t) 0640);

        if (c.error == 0)
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_TRUE (contentOf (target) == bytes);
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), juce::String (std::strerror (c.error)));
            EXPECT_EQ (target.loadFileAsString(), "the old picture");
        }
    }
}

TEST (SafeFileWriter, aRealFullDiskKeepsTheOldFile)
{
    ScopedTmpfs disk (64);

    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNotMounted << "; the fault-injecting cases stand in for a full disk";

    const auto target = disk.folder().getChildFile ("photo.jpg");
    const auto old = randomBytes (20000);
    ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));

    const auto bytes = randomBytes (63257);
    const auto result = writeFileSafely (target, bytes.getData(), bytes.getSize());

    EXPECT_EQ (result.getErrorMessage(), juce::String (std::strerror (ENOSPC)));
    EXPECT_TRUE (contentOf (target) == old);
    EXPECT_EQ (namesIn (disk.folder()), juce::StringArray ("photo.jpg"));

    // What fits is written.
    const auto small = randomBytes (30000);
    EXPECT_TRUE (writeFileSafely (target, small.getData(), small.getSize()).wasOk());
    EXPECT_TRUE (contentOf (target) == small);
}
