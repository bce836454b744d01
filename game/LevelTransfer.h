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

#include <functional>
#include <memory>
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

// A level file and the generator its header names, read part by part as a
// transfer sends them, so that a transfer holds only the parts on their way.
// Level parts hold at most TransferPartBytes: a level of
// TransferFirstReadBytes or more ends with a short part (empty when its size
// is a multiple of a part). The generator is read from the script folder and
// always ends with a short part; it is left out when the name is not a bare
// file name or the file cannot be opened. Both files stay open until the
// reader goes.
class LevelFileReader
{
  public:
    struct Part
    {
        TNL::U8 kind; // LevelTextPart or LevelgenPart
        TNL::RefPtr<TNL::ByteBuffer> data;
    };

    // Nothing when the level cannot be read or is empty.
    static std::unique_ptr<LevelFileReader> open(const std::string &path, const std::string &scriptFolder);
    ~LevelFileReader();
    LevelFileReader(const LevelFileReader &) = delete;
    LevelFileReader &operator=(const LevelFileReader &) = delete;

    // Bytes and parts of both files, as their sizes were at opening.
    U32 getTotalBytes() const { return mTotalBytes; }
    U32 getPartCount() const { return mPartCount; }
    // The next part; nothing once the last was handed out.
    std::optional<Part> next();

  private:
    LevelFileReader() = default;
    // A part of up to TransferPartBytes read from the descriptor.
    TNL::RefPtr<TNL::ByteBuffer> readPart(int descriptor) const;

    std::string mHead; // the level's first read, handed out in parts first
    size_t mHeadAt = 0;
    int mLevelFile = -1; // open while level parts follow the first read
    int mLevelgenFile = -1;
    U32 mTotalBytes = 0;
    U32 mPartCount = 0;
};

// Parts a sender keeps on their way at once; more follow as these arrive.
constexpr U32 TransferWindowParts = 32;

// The sending side of one transfer: the size call first, then the level and
// generator parts read as the window frees up, then the end part. Only the
// posted calls hold the parts, so a part whose buffer is gone was delivered.
class OutgoingLevelTransfer
{
  public:
    // What a part travels by: the connection's s2rSendDataParts.
    using PostPart = std::function<void(TNL::U8 kind, TNL::ByteBuffer *data)>;

    explicit OutgoingLevelTransfer(std::unique_ptr<LevelFileReader> reader) : mReader(std::move(reader)) {}
    U32 getTotalBytes() const { return mTotalBytes; }

    // Posts parts until TransferWindowParts are on their way or none is left;
    // the end part goes after the last.
    void postParts(const PostPart &post);
    // Every part, the end part too, was posted and delivered.
    bool isFinished() const;
    // (delivered + 1) / (parts + 1) while any part is outstanding; nothing
    // once all were delivered.
    std::optional<TNL::F32> getProgress() const;

  private:
    void forgetDelivered();

    std::unique_ptr<LevelFileReader> mReader; // gone once the last part was read
    TNL::Vector<TNL::SafePtr<TNL::ByteBuffer>> mOnTheirWay;
    U32 mTotalBytes = mReader ? mReader->getTotalBytes() : 0;
    U32 mPartCount = mReader ? mReader->getPartCount() : 0;
    U32 mDelivered = 0;
    bool mEndPosted = false;
};

// Every part of a level at once, as LevelFileReader cuts them.
std::optional<LevelFileParts> readLevelFileParts(const std::string &path, const std::string &scriptFolder);

// prefix, the level's name made into a file name, extension.
std::string makeTransferFileName(const char *prefix, const std::string &levelName, const char *extension);

// The file names a received level and its generator are saved under in the
// folder, as makeTransferFileName gives them. A name without a letter or a
// digit (none, or marks alone) would be the same for every such level, so it
// becomes UnnamedLevelName and the first number that names no file yet.
struct TransferFileNames
{
    std::string level;
    std::string levelgen;
};
inline constexpr const char *UnnamedLevelName = "level";
TransferFileNames makeTransferFileNames(const char *prefix, const std::string &levelName,
                                        const std::string &folder);

// What the uploads of a server's level folder may take at most.
constexpr U32 MaxUploadedLevels = 256;
constexpr TNL::U64 MaxUploadFolderBytes = 64 * 1024 * 1024;
// The folder has room for an upload of newBytes under the names: the files
// of the upload prefix other than the ones it replaces, and it, stay within
// MaxUploadedLevels levels and MaxUploadFolderBytes bytes.
bool uploadsHaveRoom(const std::string &folder, const TransferFileNames &names, TNL::U64 newBytes);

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

} // namespace Vyn
