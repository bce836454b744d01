// File and folder utilities: whole-file reading and writing, existence
// tests, folder creation and listing, file copies, path texts, the program's
// own folder and the exception that carries file-writing failures. Paths are
// narrow texts passed to the platform unchanged. Stateless; safe to call
// from worker threads.
#pragma once

#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace Vyn
{

using namespace TNL;

// Thrown by writers that need more than a false result (the level editor's
// save); carries the text to show.
class SaveException : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr size_t FileCopyBlockBytes = 8192;
inline constexpr size_t CheckedPrintBufferBytes = 2048; // checkedFprintf keeps at most one less
inline constexpr size_t FilenameFromStringMaxChars = 128;

// Opens an existing file (open(2) flags, without O_CREAT) only when it is a
// regular file, links followed, so that a FIFO or a device planted in one of
// the program's folders can neither stall nor flood it. Such a path gives -1
// with errno EINVAL at once; a missing or unopenable file -1 with the
// system's errno. The descriptor blocks as usual and closes on exec.
int openRegularFile(const std::string &path, int flags);

// The whole content, bytes unchanged; empty when the file cannot be opened
// or is not a regular file (an unreadable file and an empty one look the same).
std::string readFile(const std::string &path);
// As readFile, telling the two apart: false, content untouched, when the
// file cannot be opened. Appends at most maxBytes.
bool readFile(const std::string &path, std::string &content, size_t maxBytes = SIZE_MAX);

// Writes the whole text, appending or replacing. False when the file could
// not be opened or not all of the text reached it.
bool writeFile(const std::string &path, const std::string &text, bool append = false);

// A file or a folder exists at the path.
bool fileExists(const std::string &path);

// True when the path exists or a folder could be made there (one level;
// parents are not created). Logs "Could not create folder" under LogError
// otherwise; never throws.
bool makeSureFolderExists(const std::string &path);

// Copies the whole file in FileCopyBlockBytes blocks. False when either file
// cannot be opened (the destination is not touched when the source is
// missing) or a read or write fails.
bool copyFile(const std::string &source, const std::string &destination);
bool copyFileToFolder(const std::string &file, const std::string &folder);

// Appends the folder's entry names in the order the platform lists them
// (folders included, not sorted). Without filters every name longer than 2
// characters is taken; with filters (extensions with or without their point)
// a name is appended once per filter whose extension it shares, ignoring
// case, when it is longer than the filter text plus one. An empty folder
// text lists the working folder. False when the folder cannot be listed.
bool getFilesFromFolder(const std::string &folder, Vector<std::string> &names,
                        const std::string *filters = nullptr, S32 filterCount = 0);

// Folder of the running executable without a trailing separator; empty when
// it cannot be found.
std::string getExecutableDir();
std::string getProgramDataDir(); // the same folder

// The name alone for an empty folder; no separator added when the folder
// ends in one; otherwise "\" when the folder holds a backslash, else "/".
std::string joinPath(const std::string &folder, const std::string &name);
// As joinPath, always adding "/".
std::string joinPathWithSlash(const std::string &folder, const std::string &name);
std::string joinPathWithSlash(const std::string &a, const std::string &b, const std::string &c);
std::string getFileSeparator();

// Text before / after the last "\" or "/"; the whole path without either.
std::string extractDirectory(const std::string &path);
std::string extractFilename(const std::string &path);
// Text after / before the last "."; the whole name without one.
std::string extractExtension(const std::string &name);
std::string stripExtension(const std::string &name);

// A bare file name that cannot reach another folder: no "\" or "/", and not
// empty, "." or "..".
bool isValidFileName(const char *name);

// At most the first FilenameFromStringMaxChars characters, every character
// but 0-9, A-Z and a-z replaced by "_".
std::string makeFilenameFromString(const char *text);

// Formats and writes to the open file; throws SaveException("Error writing
// to file") when the write fails.
void checkedFprintf(std::FILE *file, const char *format, ...) TNL_PRINTF(2, 3);

// On this platform standard output already reaches the console the program
// was started from: true while standard output is open.
bool attachToParentConsole();

} // namespace Vyn
