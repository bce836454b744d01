// The pieces of a level transfer over the game connection that need no
// connection: cutting a level file and its level generator into parts, the
// names the received files are saved under, the rewrite of the level's
// Script line to the saved generator, the saving itself and the sender's
// progress. The game connection's calls put them together
// (GameConnectionTransfer.cpp). Stateless; main thread only.
#pragma once

#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <optional>
#include <string>

namespace Vyn
{
using TNL::U32;

// Part kinds of s2rSendDataParts, read as bits.
constexpr TNL::U8 LevelTextPart = 1;
constexpr TNL::U8 LevelgenPart = 2;
constexpr TNL::U8 TransferEndPart = 4;

constexpr U32 TransferPartBytes = 512;
// The level's first read, from which its header is taken.
constexpr U32 TransferFirstReadBytes = 8192;
// A receiving buffer grows only while it holds fewer bytes than this.
constexpr U32 MaxTransferBufferBytes = 8 * 1024 * 1024;

inline constexpr const char *UploadedLevelPrefix = "upload_";
inline constexpr const char *DownloadedLevelPrefix = "download_";
inline constexpr const char *LevelFileExtension = ".level";
inline constexpr const char *LevelgenFileExtension = ".levelgen";

using TransferParts = TNL::Vector<TNL::RefPtr<TNL::ByteBuffer>>;

struct LevelFileParts
{
    TransferParts levelParts;
    TransferParts levelgenParts;
    U32 totalBytes = 0;
};

// The level file at path in parts of at most TransferPartBytes: a level of
// TransferFirstReadBytes or more ends with a short part (empty when its size
// is a multiple of a part). The generator its header names is read from
// scriptFolder and always ends with a short part; it is left out when the
// name is not a bare file name or the file cannot be read. Nothing when the
// level cannot be read or is empty.
std::optional<LevelFileParts> readLevelFileParts(const std::string &path, const std::string &scriptFolder);

// prefix, the level's name made into a file name, extension.
std::string makeTransferFileName(const char *prefix, const std::string &levelName, const char *extension);

// The level text with its first Script line naming generatorFileName: the
// keyword, one space, the name, then the line's arguments and the rest of
// the text as they were. The old script name ends at a control character or
// at a space outside double quotes. Texts of 10 bytes or fewer, and texts
// without such a line, come back unchanged.
std::string rewriteScriptLine(const std::string &levelText, const std::string &generatorFileName);

// What became of a received level.
enum class SavedLevel
{
    Saved,
    LevelFailed,    // the level file could not be written; nothing changed
    LevelgenFailed, // the generator file could not be written; nothing changed
};

// Writes the level (and the generator, when there is one) into folder under
// the file names given. Each goes to a temporary file first; the files on
// disk change only when both were written whole.
SavedLevel saveTransferFiles(const std::string &folder, const std::string &levelFileName,
                             const std::string &levelText, const std::string &levelgenFileName,
                             const std::string *levelgen);

// The sender's progress over the parts of its last transfer: a part whose
// buffer is gone was delivered. (delivered + 1) / (parts + 1) while any is
// outstanding; nothing when there are no parts or all were delivered.
std::optional<TNL::F32> sendingProgress(const TNL::Vector<TNL::SafePtr<TNL::ByteBuffer>> &parts);

} // namespace Vyn
