#include "tests/support/TestHelpers.h"
#include "tests/ui/ScopedTmpfs.h"
#include "ui/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

namespace
{
// Every entry of the folder by its own kind, links not followed.
std::vector<std::pair<juce::String, mode_t>> entriesIn (const juce::File& folder)
{
    std::vector<std::pair<juce::String, mode_t>> entries;

    for (const auto& name : namesIn (folder))
    {
        struct stat info {};
        ::lstat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &info);
        entries.emplace_back (name, info.st_mode & S_IFMT);
    }

    // Links that name nothing are not listed by the framework's iterator.
    for (const auto* name : { "dangling.png", "loop.png" })
    {
        struct stat info {};

        if (! namesIn (folder).contains (name) && ::lstat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &info) == 0)
            entries.emplace_back (name, info.st_mode & S_IFMT);
    }

    std::sort (entries.begin(), entries.end());
    return entries;
}

// A socket bound to the path; closed when the object goes, the entry stays.
struct BoundSocket
{
    explicit BoundSocket (const juce::File& file)
    {
        descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, file.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        bound = ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    }

    ~BoundSocket() { ::close (descriptor); }

    int descriptor;
    bool bound;
};
} // namespace

// Only a regular file is replaced. Whatever else bears the name stays as it was, and the reason
// says what it is; nothing is written anywhere.
TEST (SafeFileWriter, refusesWhatIsNotARegularFile)
{
    TemporaryFolder temp;
    const auto folder = temp.folder;
    const auto at = [&] (const char* name) { return folder.getChildFile (name); };

    ASSERT_EQ (::mkfifo (at ("fifo.png").getFullPathName().toRawUTF8(), 0644), 0);
    const BoundSocket socket (at ("socket.png"));
    ASSERT_TRUE (socket.bound);
    // A device node of our own (the null device's numbers): only root may make one. A link to
    // the system's own would put that device at stake if the refusal failed.
    const auto haveDevice = ::mknod (at ("device.png").getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
    ASSERT_EQ (::symlink ("gone.png", at ("dangling.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop.png", at ("loop.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("fifo.png", at ("to-fifo.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (at ("album.png").createDirectory());
    // A link into a folder whose name is Latin-1, kept apart: only the link is in `folder`.
    TemporaryFolder elsewhere;
    const auto latin1Folder = elsewhere.folder.getFullPathName().toStdString() + "/Alt\xe9";
    ASSERT_EQ (::mkdir (latin1Folder.c_str(), 0755), 0);
    const auto latin1Photo = latin1Folder + "/photo.png";
    ASSERT_TRUE (std::ofstream (latin1Photo) << "old");
    ASSERT_EQ (::symlink (latin1Photo.c_str(), at ("to-latin1.png").getFullPathName().toRawUTF8()), 0);

    const std::pair<const char*, juce::String> cases[] = {
        { "fifo.png", "It is a pipe, not a file." },
        { "to-fifo.png", "It is a pipe, not a file." },
        { "socket.png", "It is a socket, not a file." },
        { "device.png", "It is a device, not a file." },
        { "dangling.png", "It is a link to a file that does not exist." },
        { "loop.png", std::strerror (ELOOP) },
        { "album.png", std::strerror (EISDIR) },
        { "to-latin1.png", "This name is not valid UTF-8 text, so it cannot be used as it stands. Please rename the "
                           "file or choose another name." },
    };

    const auto before = entriesIn (folder);
    const auto bytes = randomBytes (1000);

    for (const auto& [name, reason] : cases)
    {
        SCOPED_TRACE (name);

        if (juce::String (name) == "device.png" && ! haveDevice)
        {
            std::cout << "not tried: a device node (mknod needs root)" << std::endl;
            continue;
        }

        EXPECT_EQ (checkSaveTarget (at (name)).getErrorMessage(), reason);
        EXPECT_EQ (writeFileSafely (at (name), bytes.getData(), bytes.getSize()).getErrorMessage(), reason);
        EXPECT_EQ (entriesIn (folder), before);
    }

    std::ifstream latin1Content (latin1Photo);
    EXPECT_EQ (std::string (std::istreambuf_iterator<char> (latin1Content), {}), "old");
}

// The replaced file's permission bits carry over; its set-user-ID, set-group-ID and sticky bits,
// which were given to the old content, do not. A link to a regular file is written through.
TEST (SafeFileWriter, keepsOnlyThePermissionBitsAndWritesThroughALink)
{
    const auto bytes = randomBytes (5000);

    for (const mode_t bits : { 04755, 02750, 01644, 06711, 0640 })
    {
        SCOPED_TRACE (juce::String::formatted ("%04o", (unsigned) bits).toStdString());
        TemporaryFolder temp;
        const auto real = temp.folder.getChildFile ("real.png");
        const auto link = temp.folder.getChildFile ("link.png");
        ASSERT_TRUE (real.replaceWithText ("the old picture"));
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), bits), 0);
        ASSERT_TRUE (real.createSymbolicLink (link, false));

        // The system may drop a bit for an unprivileged owner; what it kept is what counts.
        const auto before = permissionsOf (real);
        ASSERT_EQ (before & 0777, bits & 0777);

        for (const auto& target : { real, link })
        {
            EXPECT_TRUE (writeFileSafely (target, bytes.getData(), bytes.getSize()).wasOk());
            EXPECT_EQ (permissionsOf (real), (mode_t) (bits & 0777));
            EXPECT_TRUE (contentOf (real) == bytes);
            ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), before), 0);
        }

        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "link.png", "real.png" }));
    }
}

// --- What reaches the disk, in which order -------------------------------------------------------

// This test program's own fsync, fdatasync and rename stand in front of the C library's: a
// definition in the executable is the one every caller in the process reaches. They pass every
// call on, and while a test listens they first note it with the files it concerns.
namespace
{
struct FileCall
{
    std::string what, path, to;
    bool operator== (const FileCall& o) const { return what == o.what && path == o.path && to == o.to; }
};

std::ostream& operator<< (std::ostream& out, const FileCall& call)
{
    return out << call.what << " " << call.path << (call.to.empty() ? "" : " -> " + call.to);
}

std::mutex fileCallsMutex;
std::vector<FileCall>* listenedFileCalls = nullptr;

// Notes the calls made while it lives.
struct FileCallListener
{
    FileCallListener()
    {
        const std::lock_guard lock (fileCallsMutex);
        listenedFileCalls = &calls;
    }

    ~FileCallListener()
    {
        const std::lock_guard lock (fileCallsMutex);
        listenedFileCalls = nullptr;
    }

    std::vector<FileCall> calls;
};

void noteFileCall (const char* what, const std::function<FileCall()>& describe)
{
    const std::lock_guard lock (fileCallsMutex);

    if (listenedFileCalls != nullptr)
    {
        auto call = describe();
        call.what = what;
        listenedFileCalls->push_back (std::move (call));
    }
}

// The file that a descriptor is open on, under its name now.
std::string pathOf (int descriptor)
{
    char path[PATH_MAX] {};
    const auto link = "/proc/self/fd/" + std::to_string (descriptor);
    const auto length = ::readlink (link.c_str(), path, sizeof (path) - 1);
    return length > 0 ? std::string (path, (size_t) length) : "descriptor " + std::to_string (descriptor);
}

template <typename Function>
Function* libraryCall (const char* name)
{
    return reinterpret_cast<Function*> (::dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync (int descriptor)
{
    static auto* const library = libraryCall<int (int)> ("fsync");
    noteFileCall ("sync", [&] { return FileCall { {}, pathOf (descriptor), {} }; });
    return library (descriptor);
}

extern "C" int fdatasync (int descriptor)
{
    static auto* const library = libraryCall<int (int)> ("fdatasync");
    noteFileCall ("sync", [&] { return FileCall { {}, pathOf (descriptor), {} }; });
    return library (descriptor);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    static auto* const library = libraryCall<int (const char*, const char*)> ("rename");
    noteFileCall ("rename", [&] { return FileCall { {}, from, to }; });
    return library (from, to);
}

// The new content is on the disk before it takes the target's place, so that a crash or a power
// cut leaves the old file or the new one, never a new name on content that was not yet written;
// then the folder, so that the new name itself lasts.
TEST (SafeFileWriter, theTemporaryFileReachesTheDiskBeforeItIsRenamedOverTheTarget)
{
    const auto bytes = randomBytes (70000);

    for (const bool exists : { false, true })
    {
        SCOPED_TRACE (exists ? "replacing a file" : "a new file");
        TemporaryFolder temp;
        char resolved[PATH_MAX];
        ASSERT_NE (::realpath (temp.folder.getFullPathName().toRawUTF8(), resolved), nullptr);
        const std::string folder (resolved);
        const auto target = juce::File (folder).getChildFile ("photo.png");

        if (exists)
        {
            ASSERT_TRUE (target.replaceWithText ("the old picture"));
        }

        std::vector<FileCall> calls;
        {
            FileCallListener listener;
            ASSERT_TRUE (writeFileSafely (target, bytes.getData(), bytes.getSize()).wasOk());
            calls = listener.calls;
        }

        EXPECT_TRUE (contentOf (target) == bytes);
        const auto renamed = std::find_if (calls.begin(), calls.end(), [] (const auto& call) { return call.what == "rename"; });
        ASSERT_NE (renamed, calls.end()) << testing::PrintToString (calls);
        const auto temporary = renamed->path;
        const auto targetPath = target.getFullPathName().toStdString();
        EXPECT_EQ (juce::File (temporary).getParentDirectory().getFullPathName().toStdString(), folder);
        EXPECT_NE (temporary, targetPath);

        const std::vector<FileCall> expected { { "sync", temporary, {} },
                                               { "rename", temporary, targetPath },
                                               { "sync", folder, {} } };
        EXPECT_EQ (calls, expected);
    }
}
