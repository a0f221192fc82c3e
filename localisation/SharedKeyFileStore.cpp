#include "localisation/SharedKeyFileStore.h"
#include "localisation/UnicodeConversion.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isAbsolute (const char* path)
{
    return path != nullptr && path[0] == '/';
}

bool equalsIgnoringAsciiCase (const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;

    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c; };

    for (size_t i = 0; i < a.size(); ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;

    return true;
}

// No real key file comes near this; reading a huge file (even a sparse one) whole would hold up
// the start for seconds and take gigabytes.
constexpr std::size_t maxKeyFileBytes = 64 * 1024;

bool isLineEnd (char c)
{
    return c == '\n' || c == '\r';
}

// Reads the first maxKeyFileBytes of a regular file; the descriptor is closed in every case.
// When the file goes on, the line cut at the limit is dropped with the rest, so that a cut
// value is never taken for a whole one.
SettingsStatus readKeyFileHead (int fd, std::string& content)
{
    struct stat info {};

    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return SettingsStatus::failed;
    }

    // One byte more than kept, to tell whether the file goes on.
    content.assign (maxKeyFileBytes + 1, '\0');
    std::size_t filled = 0;

    while (filled < content.size())
    {
        const auto got = ::read (fd, content.data() + filled, content.size() - filled);

        if (got == 0)
            break;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            ::close (fd);
            return SettingsStatus::failed;
        }

        filled += std::size_t (got);
    }

    ::close (fd);

    if (filled <= maxKeyFileBytes)
    {
        content.resize (filled);
    }
    else if (! isLineEnd (content[maxKeyFileBytes]))
    {
        const auto lastLineEnd = content.find_last_of ("\r\n", maxKeyFileBytes - 1);
        content.resize (lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    }
    else
    {
        content.resize (maxKeyFileBytes);
    }

    return SettingsStatus::ok;
}

std::string_view trimBlanks (std::string_view text)
{
    const auto isBlank = [] (char c) { return c == ' ' || c == '\t'; };

    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);

    return text;
}

// Lines end at LF, CR LF or a lone CR. Blanks around the name and the value are no part of
// them, as hand-written key files put them there ("DisableMUI = 1"); so is the byte-order
// mark some editors write at the start of a UTF-8 file.
std::vector<std::pair<std::string, std::string>> parseLines (std::string_view content)
{
    std::vector<std::pair<std::string, std::string>> values;
    constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

    if (content.substr (0, byteOrderMark.size()) == byteOrderMark)
        content.remove_prefix (byteOrderMark.size());

    while (! content.empty())
    {
        const auto end = std::min (content.find_first_of ("\r\n"), content.size());
        const auto line = content.substr (0, end);
        content.remove_prefix (std::min (end + 1, content.size()));

        if (const auto equals = line.find ('='); equals != std::string_view::npos)
            values.emplace_back (trimBlanks (line.substr (0, equals)), trimBlanks (line.substr (equals + 1)));
    }

    return values;
}

// Decimal, optional sign, nothing else, within the signed 32-bit range.
bool parseInt32 (const std::string& text, std::int32_t& value)
{
    size_t i = 0;
    const bool negative = ! text.empty() && text[0] == '-';

    if (! text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;

    if (i == text.size())
        return false;

    long long magnitude = 0;

    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;

        magnitude = magnitude * 10 + (text[i] - '0');

        if (magnitude > 1LL + INT32_MAX)
            return false;
    }

    const auto signedValue = negative ? -magnitude : magnitude;

    if (signedValue > INT32_MAX)
        return false;

    value = static_cast<std::int32_t> (signedValue);
    return true;
}
} // namespace

SharedKeyFileStore::Locations SharedKeyFileStore::locationsFromEnvironment()
{
    Locations result;
    result.machineFolder = "/etc/xdg";

    // A relative XDG_CONFIG_HOME is to be ignored, as is a HOME that names no folder.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"); isAbsolute (configHome))
        result.userFolder = configHome;
    else if (const auto* home = std::getenv ("HOME"); isAbsolute (home))
        result.userFolder = std::string (home) + "/.config";

    return result;
}

SharedKeyFileStore::SharedKeyFileStore (Locations locationsToUse)
    : locations (std::move (locationsToUse))
{
}

std::string SharedKeyFileStore::keyFilePath (SettingsHive hive, const std::wstring& keyPath) const
{
    auto file = hive == SettingsHive::currentUser ? locations.userFolder : locations.machineFolder;

    if (file.empty())
        return {};

    std::vector<std::wstring> parts;
    size_t start = 0;

    for (;;)
    {
        const auto end = keyPath.find (L'\\', start);
        parts.push_back (keyPath.substr (start, end == std::wstring::npos ? std::wstring::npos : end - start));

        if (end == std::wstring::npos)
            break;

        start = end + 1;
    }

    // The per-user and machine folders already stand for "Software".
    if (parts.size() > 1 && parts.front() == L"Software")
        parts.erase (parts.begin());

    for (const auto& part : parts)
    {
        if (part.empty() || part == L"." || part == L".." || part.find (L'/') != std::wstring::npos)
            return {};

        file += "/" + wideToUtf8 (part);
    }

    return file + ".conf";
}

SettingsStatus SharedKeyFileStore::loadKeyFile (const std::string& file, int extraOpenFlags, SettingsKeyHandle& key)
{
    // Non-blocking, so that a FIFO in place of the file cannot hang the start-up.
    const auto fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraOpenFlags, 0644);

    if (fd < 0)
        return errno == ENOENT ? SettingsStatus::notFound : SettingsStatus::failed;

    std::string content;

    if (const auto status = readKeyFileHead (fd, content); status != SettingsStatus::ok)
        return status;

    key = nextKey++;
    openKeys[key] = parseLines (content);
    return SettingsStatus::ok;
}

SettingsStatus SharedKeyFileStore::openKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key)
{
    const auto file = keyFilePath (hive, path);

    if (file.empty())
        return SettingsStatus::failed;

    return loadKeyFile (file, 0, key);
}

bool SharedKeyFileStore::createKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key)
{
    // The machine's key file is the administrator's: a start, even as root, only reads it.
    if (hive == SettingsHive::machineWide)
        return false;

    const auto file = keyFilePath (hive, path);

    if (file.empty())
        return false;

    std::error_code error;
    std::filesystem::create_directories (std::filesystem::path (file).parent_path(), error);

    if (error)
        return false;

    // Exclusive, so that a dangling link in the file's place is not followed to create its
    // target elsewhere. A file that appeared since the open (another start) is opened instead;
    // a dangling link stays a key that can be neither opened nor created.
    if (loadKeyFile (file, O_CREAT | O_EXCL, key) == SettingsStatus::ok)
        return true;

    return loadKeyFile (file, 0, key) == SettingsStatus::ok;
}

const std::string* SharedKeyFileStore::findValue (SettingsKeyHandle key, const std::wstring& name) const
{
    const auto found = openKeys.find (key);

    if (found == openKeys.end())
        return nullptr;

    const auto wanted = wideToUtf8 (name);

    for (const auto& [valueName, value] : found->second)
        if (equalsIgnoringAsciiCase (valueName, wanted))
            return &value;

    return nullptr;
}

SettingsStatus SharedKeyFileStore::readString (SettingsKeyHandle key, const std::wstring& name,
                                               std::size_t maxBytes, std::u16string& data) const
{
    const auto* value = findValue (key, name);

    if (value == nullptr)
        return SettingsStatus::notFound;

    const auto codePoints = decodeUtf8 (*value);

    if (! codePoints)
        return SettingsStatus::failed;

    auto units = codePointsToUtf16 (*codePoints);

    // The file holds no terminator, so the text is measured as a string value is normally
    // stored: with one. 129 characters take 260 bytes and are read; 130 take 262 and are too
    // long. (A registry could hold 130 characters without a terminator in 260 bytes; a text
    // line has no way to say that it means this.)
    if ((units.size() + 1) * sizeof (char16_t) > maxBytes)
        return SettingsStatus::failed;

    data = std::move (units);
    return SettingsStatus::ok;
}

SettingsStatus SharedKeyFileStore::readDword (SettingsKeyHandle key, const std::wstring& name, std::int32_t& value) const
{
    const auto* text = findValue (key, name);

    if (text == nullptr)
        return SettingsStatus::notFound;

    return parseInt32 (*text, value) ? SettingsStatus::ok : SettingsStatus::failed;
}

void SharedKeyFileStore::closeKey (SettingsKeyHandle key)
{
    openKeys.erase (key);
}
