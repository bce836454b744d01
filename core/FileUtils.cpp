/*
 * Wraps the platform's file calls so that callers get a plain result instead of handling
 * descriptors, streams and error codes. Both readFile forms go through openRegularFile, while
 * writing and copying use C streams and count the closing flush as part of the result. The join,
 * extract and strip helpers work on the text alone. Listing a folder passes each entry name
 * through appendMatches, which applies the extension filters.
 */
#include "core/FileUtils.h"

#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Vyn
{

namespace
{
constexpr mode_t NewFolderMode = 0777; // narrowed by the process's umask
constexpr const char *WorkingFolder = ".";
constexpr const char *SeparatorCharacters = "\\/";
constexpr size_t ReadBlockBytes = 65536;
constexpr S32 ShortestUnfilteredName = 3; // drops "." and ".." (and other one- or two-character names)

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};

bool endsInSeparator(const std::string &folder)
{
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

bool matchesFilter(const std::string &name, const std::string &nameExtension, const std::string &filter)
{
    // The length test demands something before the extension: "map.level" passes the filters
    // "level" and ".level", but a file named just "level" does not, although extractExtension
    // returns its whole name.
    return name.size() > filter.size() + 1 && nameExtension == lcase(extractExtension(filter));
}

void appendMatches(const std::string &name, Vector<std::string> &names, const std::string *filters,
                   S32 filterCount)
{
    if (filterCount <= 0)
    {
        if (S32(name.size()) >= ShortestUnfilteredName) names.push_back(name);
        return;
    }

    std::string extension = lcase(extractExtension(name));
    for (S32 i = 0; i < filterCount; i++)
        if (matchesFilter(name, extension, filters[i])) names.push_back(name);
}
} // namespace

int openRegularFile(const std::string &path, int flags)
{
    // Looked at before opening: opening a device can have effects of its own.
    struct stat info;
    // When stat fails the code goes on to open, which then sets the errno the caller sees.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        errno = EINVAL;
        return -1;
    }
    // Non-blocking in case a FIFO took the name meanwhile.
    const int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    // Checks the file really opened, since the path may name another one than at the first look.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(descriptor);
        // Set after the close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

bool readFile(const std::string &path, std::string &content, size_t maxBytes)
{
    const int descriptor = openRegularFile(path, O_RDONLY);
    if (descriptor < 0) return false;
    char block[ReadBlockBytes];
    while (maxBytes > 0)
    {
        // The last read shrinks to the remaining allowance: with maxBytes 70000, one of 65536
        // bytes leaves at most 4464 for the next.
        const ssize_t got = ::read(descriptor, block, std::min(sizeof(block), maxBytes));
        // A signal interrupted the read before any byte arrived, so it is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        content.append(block, size_t(got));
        maxBytes -= size_t(got);
    }
    ::close(descriptor);
    return true;
}

std::string readFile(const std::string &path)
{
    std::string content;
    readFile(path, content);
    return content;
}

bool writeFile(const std::string &path, const std::string &text, bool append)
{
    std::FILE *file = std::fopen(path.c_str(), append ? "a" : "w");
    if (!file) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes: a full disk shows up here.
    bool closed = std::fclose(file) == 0;
    // Both results are taken before this test, so the file is closed after a failed write too.
    return written && closed;
}

bool fileExists(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool makeSureFolderExists(const std::string &path)
{
    if (fileExists(path)) return true;
    mkdir(path.c_str(), NewFolderMode);
    // The second look decides, not mkdir's result, so a folder that another process made in the
    // meantime counts as success.
    if (fileExists(path)) return true;
    logTyped(LogError, "Could not create folder %s", path.c_str());
    return false;
}

bool copyFile(const std::string &source, const std::string &destination)
{
    // The source closes itself on every return; the destination stays a plain pointer because the
    // result of its fclose is needed.
    FilePtr in(std::fopen(source.c_str(), "rb"));
    if (!in) return false;
    std::FILE *out = std::fopen(destination.c_str(), "wb");
    if (!out) return false;

    bool ok = true;
    char block[FileCopyBlockBytes];
    while (ok)
    {
        size_t got = std::fread(block, 1, sizeof(block), in.get());
        if (got == 0) break;
        ok = std::fwrite(block, 1, got, out) == got && !std::ferror(out);
    }
    // A read error also ends in a short read: it must not count as success.
    ok = ok && !std::ferror(in.get());
    // fclose stands first so that it runs even when ok is already false.
    return std::fclose(out) == 0 && ok;
}

bool copyFileToFolder(const std::string &file, const std::string &folder)
{
    return copyFile(file, folder + getFileSeparator() + extractFilename(file));
}

bool getFilesFromFolder(const std::string &folder, Vector<std::string> &names, const std::string *filters,
                        S32 filterCount)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? WorkingFolder : folder.c_str()));
    if (!dir) return false;

    while (const dirent *entry = readdir(dir.get()))
        appendMatches(entry->d_name, names, filters, filterCount);
    return true;
}

std::string getExecutableDir()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return std::string();
    return extractDirectory(std::string(path, size_t(length)));
}

std::string getProgramDataDir()
{
    return getExecutableDir();
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty()) return name;
    if (endsInSeparator(folder)) return folder + name;
    return folder + (folder.find('\\') != std::string::npos ? "\\" : "/") + name;
}

std::string joinPathWithSlash(const std::string &folder, const std::string &name)
{
    if (folder.empty()) return name;
    if (endsInSeparator(folder)) return folder + name;
    return folder + "/" + name;
}

std::string joinPathWithSlash(const std::string &a, const std::string &b, const std::string &c)
{
    // The right pair is joined first, so an empty b simply drops out: "a", "" and "c" give "a/c".
    return joinPathWithSlash(a, joinPathWithSlash(b, c));
}

std::string getFileSeparator()
{
    return "/";
}

std::string extractDirectory(const std::string &path)
{
    size_t separator = path.find_last_of(SeparatorCharacters);
    return separator == std::string::npos ? path : path.substr(0, separator);
}

std::string extractFilename(const std::string &path)
{
    size_t separator = path.find_last_of(SeparatorCharacters);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string extractExtension(const std::string &name)
{
    // The last point of the whole text counts, so this expects a bare name: "v1.2/map" would give
    // "2/map".
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string stripExtension(const std::string &name)
{
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool isValidFileName(const char *name)
{
    std::string text(name);
    // "." and ".." name folders of their own, so they reach past a bare name.
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of(SeparatorCharacters) == std::string::npos;
}

std::string makeFilenameFromString(const char *text)
{
    std::string name;
    // Works byte by byte, so "Map #2" becomes "Map__2" and a character of several bytes becomes
    // several underscores.
    for (size_t i = 0; i < FilenameFromStringMaxChars && text[i]; i++)
    {
        char c = text[i];
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        name += keep ? c : '_';
    }
    return name;
}

void checkedFprintf(std::FILE *file, const char *format, ...)
{
    char buffer[CheckedPrintBufferBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    // The stream buffers and its error flag stays set, so an exception here may stem from an
    // earlier write.
    if (std::fputs(buffer, file) < 0 || std::ferror(file)) throw SaveException("Error writing to file");
}

bool attachToParentConsole()
{
    // F_GETFD changes nothing and fails on a closed descriptor, which makes it a plain test for
    // being open.
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

} // namespace Vyn
