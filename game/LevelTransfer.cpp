/*
 * Moves a level and the generator its Script line names between peers in parts. For sending,
 * LevelFileReader yields level parts and then generator parts, and OutgoingLevelTransfer posts
 * them through a limited window, closing with one empty end part. For receiving, the helpers
 * choose file names, check the upload folder's limits, point the Script line at the saved
 * generator and write both files. Parts are reference-counted buffers, and the sender learns of
 * delivery by seeing them destroyed.
 */
#include "game/LevelTransfer.h"

#include "core/FileUtils.h"
#include "core/ReplacementFile.h"
#include "game/LevelHeader.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::RefPtr;

namespace
{
constexpr const char ScriptKeyword[] = "Script ";
// Leaves out the terminating zero but keeps the space, giving 7, so a line starting with
// \"Scripts\" does not match.
constexpr size_t ScriptKeywordLength = sizeof(ScriptKeyword) - 1;
// No Script line is looked for in the last bytes of a text.
constexpr size_t ScriptSearchTailBytes = 10;

bool isControl(char c)
{
    return static_cast<unsigned char>(c) < ' ';
}

// The generator a level's header names, from the level's first bytes, open
// for reading; -1 when there is none to send.
int openNamedLevelgen(const std::string &head, const std::string &scriptFolder)
{
    const LevelHeader header = readLevelHeaderText(head.data(), U32(head.size()));
    // A header can name anything: only a bare file name is opened, and only in the folder.
    if (!header.scriptFileName || !isValidFileName(header.scriptFileName->c_str())) return -1;
    return openRegularFile(joinPath(scriptFolder, *header.scriptFileName), O_RDONLY);
}

U32 fileBytes(int descriptor)
{
    // Gives 0 for a closed or unreadable file and caps larger sizes at the U32 maximum instead of
    // wrapping.
    struct stat status = {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return 0;
    return U32(std::min<TNL::U64>(TNL::U64(status.st_size), UINT32_MAX));
}

// Up to bytes bytes, fewer only at the end of the file or on an error.
size_t readUpTo(int descriptor, char *buffer, size_t bytes)
{
    size_t got = 0;
    while (got < bytes)
    {
        const ssize_t read = ::read(descriptor, buffer + got, bytes - got);
        // A read interrupted by a signal is repeated; otherwise the short result would be taken
        // for the end of the file.
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += size_t(read);
    }
    return got;
}

void closeFile(int &descriptor)
{
    if (descriptor >= 0) ::close(descriptor);
    // Resetting to -1 makes a second close harmless and marks the file as finished for the reader.
    descriptor = -1;
}

size_t findScriptLine(const std::string &text)
{
    // Also keeps the unsigned subtraction in the loop below from wrapping on short texts.
    if (text.size() <= ScriptSearchTailBytes) return std::string::npos;
    for (size_t at = 0; at < text.size() - ScriptSearchTailBytes; at++)
        if ((at == 0 || isControl(text[at - 1])) && text.compare(at, ScriptKeywordLength, ScriptKeyword) == 0)
            return at;
    return std::string::npos;
}

// Where the script name that starts at `at` ends.
size_t skipScriptName(const std::string &text, size_t at)
{
    // A space inside quotes belongs to the name, so \"my gen\" in quotes is skipped as one word. A
    // control character ends the name even within quotes.
    bool quoted = false;
    for (; at < text.size() && !isControl(text[at]); at++)
    {
        if (text[at] == '"')
            quoted = !quoted;
        else if (text[at] == ' ' && !quoted)
            break;
    }
    return at;
}

bool openTransferFile(ReplacementFile &file, const std::string &path, const std::string &content)
{
    // A received file replaces whatever stands under its name in the folder.
    if (!file.open(path, FileAccess::Shared, ExistingFile::Superseded))
    {
        TNL::logTyped(TNL::LogError, "Could not write \"%s\": %s", path.c_str(),
                      file.getFailureText().c_str());
        return false;
    }
    file.write(content);
    return true;
}
} // namespace

std::unique_ptr<LevelFileReader> LevelFileReader::open(const std::string &path,
                                                       const std::string &scriptFolder)
{
    std::unique_ptr<LevelFileReader> reader(new LevelFileReader);
    reader->mLevelFile = openRegularFile(path, O_RDONLY);
    if (reader->mLevelFile < 0) return nullptr;
    reader->mHead.resize(TransferFirstReadBytes);
    // Shrinks the buffer to what was actually read; an empty level file is refused just below.
    reader->mHead.resize(readUpTo(reader->mLevelFile, reader->mHead.data(), TransferFirstReadBytes));
    if (reader->mHead.empty()) return nullptr;
    // A level that fits its first read ends there: no short part follows.
    if (reader->mHead.size() < TransferFirstReadBytes) closeFile(reader->mLevelFile);

    reader->mLevelgenFile = openNamedLevelgen(reader->mHead, scriptFolder);
    const U32 headBytes = U32(reader->mHead.size());
    const U32 levelBytes = reader->mLevelFile >= 0 ? fileBytes(reader->mLevelFile) : headBytes;
    reader->mTotalBytes = levelBytes;
    // A file still open ends with a short part, empty if the size is a whole number of parts: 2
    // full parts of data count as 3. A level held entirely in the head has no such closing part,
    // so its size is only rounded up.
    reader->mPartCount = reader->mLevelFile >= 0 ? levelBytes / TransferPartBytes + 1
                                                 : (headBytes + TransferPartBytes - 1) / TransferPartBytes;
    if (reader->mLevelgenFile >= 0)
    {
        const U32 levelgenBytes = fileBytes(reader->mLevelgenFile);
        reader->mTotalBytes += levelgenBytes;
        reader->mPartCount += levelgenBytes / TransferPartBytes + 1;
    }
    return reader;
}

LevelFileReader::~LevelFileReader()
{
    closeFile(mLevelFile);
    closeFile(mLevelgenFile);
}

// The buffer gets the exact size read, since its length is what tells next() that the file has
// ended. At the end of the file it is empty.
RefPtr<ByteBuffer> LevelFileReader::readPart(int descriptor) const
{
    char bytes[TransferPartBytes];
    const size_t got = readUpTo(descriptor, bytes, TransferPartBytes);
    RefPtr<ByteBuffer> part = new ByteBuffer(U32(got));
    if (got > 0) std::memcpy(part->getBuffer(), bytes, got);
    return part;
}

std::optional<LevelFileReader::Part> LevelFileReader::next()
{
    // The bytes already read for the header are sent first, as the file position is now behind
    // them.
    if (mHeadAt < mHead.size())
    {
        const size_t length = std::min<size_t>(TransferPartBytes, mHead.size() - mHeadAt);
        RefPtr<ByteBuffer> part = new ByteBuffer(U32(length));
        std::memcpy(part->getBuffer(), mHead.data() + mHeadAt, length);
        mHeadAt += length;
        return Part{LevelTextPart, part};
    }
    // Pointers to the members let closeFile mark the file as done, so the following call moves on
    // from level to generator.
    for (auto [descriptor, kind] : {std::pair<int *, TNL::U8>{&mLevelFile, LevelTextPart},
                                    std::pair<int *, TNL::U8>{&mLevelgenFile, LevelgenPart}})
    {
        if (*descriptor < 0) continue;
        RefPtr<ByteBuffer> part = readPart(*descriptor);
        if (part->getBufferSize() < TransferPartBytes) closeFile(*descriptor);
        return Part{kind, part};
    }
    return std::nullopt;
}

std::optional<LevelFileParts> readLevelFileParts(const std::string &path, const std::string &scriptFolder)
{
    std::unique_ptr<LevelFileReader> reader = LevelFileReader::open(path, scriptFolder);
    if (!reader) return std::nullopt;
    LevelFileParts parts;
    parts.totalBytes = reader->getTotalBytes();
    while (std::optional<LevelFileReader::Part> part = reader->next())
        (part->kind == LevelgenPart ? parts.levelgenParts : parts.levelParts).push_back(part->data);
    return parts;
}

std::string makeTransferFileName(const char *prefix, const std::string &levelName, const char *extension)
{
    return prefix + makeFilenameFromString(levelName.c_str()) + extension;
}

TransferFileNames makeTransferFileNames(const char *prefix, const std::string &levelName,
                                        const std::string &folder)
{
    const std::string base = makeFilenameFromString(levelName.c_str());
    const auto named = [&](const std::string &name) -> TransferFileNames
    {
        return {makeTransferFileName(prefix, name, LevelFileExtension),
                makeTransferFileName(prefix, name, LevelgenFileExtension)};
    };
    // A name that is empty or all underscores after conversion would make unrelated levels
    // collide, so it gets a number instead. The first number free for both files is taken: if
    // either file of number 1 exists, number 2 is tried.
    if (base.find_first_not_of('_') != std::string::npos) return named(levelName);
    for (U32 number = 1;; number++)
    {
        TransferFileNames names = named(UnnamedLevelName + std::to_string(number));
        if (!fileExists(joinPath(folder, names.level)) && !fileExists(joinPath(folder, names.levelgen)))
            return names;
    }
}

bool uploadsHaveRoom(const std::string &folder, const TransferFileNames &names, TNL::U64 newBytes)
{
    // Starts at 1 for the level about to be saved. Files it will replace are skipped, and
    // generators add to the bytes but not to the level count.
    U32 levels = 1;
    TNL::U64 bytes = newBytes;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(UploadedLevelPrefix, 0) != 0 || name == names.level || name == names.levelgen)
            continue;
        if (name.ends_with(LevelFileExtension)) levels++;
        std::error_code sizeError;
        const auto size = entry.file_size(sizeError);
        if (!sizeError) bytes += size;
    }
    return levels <= MaxUploadedLevels && bytes <= MaxUploadFolderBytes;
}

std::string rewriteScriptLine(const std::string &levelText, const std::string &generatorFileName)
{
    const size_t keyword = findScriptLine(levelText);
    if (keyword == std::string::npos) return levelText;

    size_t name = keyword + ScriptKeywordLength;
    while (name < levelText.size() && levelText[name] == ' ')
        name++;
    // With new.levelgen as generator, \"Script old.levelgen 5 7\" becomes \"Script new.levelgen 5
    // 7\": the copy resumes at the space after the old name, so the arguments and the following
    // lines survive.
    const size_t rest = skipScriptName(levelText, name);
    return levelText.substr(0, keyword) + ScriptKeyword + generatorFileName + levelText.substr(rest);
}

SavedLevel saveTransferFiles(const std::string &folder, const std::string &levelFileName,
                             const std::string &levelText, const std::string &levelgenFileName,
                             const std::string *levelgen)
{
    // Both files are opened and written before either is committed, so a failure to open the
    // second leaves the first uncommitted.
    ReplacementFile levelFile, levelgenFile;
    if (!openTransferFile(levelFile, joinPath(folder, levelFileName), levelText))
        return SavedLevel::LevelFailed;
    if (levelgen && !openTransferFile(levelgenFile, joinPath(folder, levelgenFileName), *levelgen))
        return SavedLevel::LevelgenFailed;

    // The generator goes first: a level must not name a generator that did not arrive.
    if (levelgen && !levelgenFile.commit()) return SavedLevel::LevelgenFailed;
    if (!levelFile.commit()) return SavedLevel::LevelFailed;
    return SavedLevel::Saved;
}

void OutgoingLevelTransfer::forgetDelivered()
{
    // A SafePtr becomes null when its buffer is destroyed, which counts as delivery. The index
    // stays put after an erase because another entry has moved into that slot.
    for (TNL::S32 i = 0; i < mOnTheirWay.size();)
        if (mOnTheirWay[i])
            i++;
        else
        {
            mOnTheirWay.erase(i);
            mDelivered++;
        }
}

void OutgoingLevelTransfer::postParts(const PostPart &post)
{
    forgetDelivered();
    // The callback has to hold a reference for as long as the part is in transit. Otherwise the
    // buffer dies at the end of the loop pass and the window no longer limits anything across
    // calls.
    while (mReader && U32(mOnTheirWay.size()) < TransferWindowParts)
    {
        std::optional<LevelFileReader::Part> part = mReader->next();
        if (!part)
        {
            mReader.reset();
            break;
        }
        mOnTheirWay.push_back(part->data.getPointer());
        post(part->kind, part->data);
    }
    // The end part goes out once, after the reader has run dry, possibly while earlier parts are
    // still in transit. It is not tracked in the window.
    if (mReader || mEndPosted) return;
    mEndPosted = true;
    post(TransferEndPart, new ByteBuffer(0));
}

bool OutgoingLevelTransfer::isFinished() const
{
    // Tests the pointers themselves, because delivered entries stay in the list until the next
    // postParts.
    return mEndPosted && std::none_of(mOnTheirWay.begin(), mOnTheirWay.end(),
                                      [](const TNL::SafePtr<ByteBuffer> &part) { return bool(part); });
}

std::optional<TNL::F32> OutgoingLevelTransfer::getProgress() const
{
    if (isFinished()) return std::nullopt;
    const auto outstanding = std::count_if(mOnTheirWay.begin(), mOnTheirWay.end(),
                                           [](const TNL::SafePtr<ByteBuffer> &part) { return bool(part); });
    // Adds parts delivered since the last cleanup: with 3 counted earlier and 5 listed, 4 of them
    // alive, 4 are delivered.
    const U32 delivered = mDelivered + U32(mOnTheirWay.size() - outstanding);
    // A file that grew while it was sent has more parts than counted at opening.
    const U32 parts = std::max(mPartCount, delivered + U32(outstanding));
    // Adding one to both sides keeps the result above 0 from the start: 4 of 10 parts delivered
    // gives 5/11, about 0.45.
    return TNL::F32(delivered + 1) / TNL::F32(parts + 1);
}

} // namespace Vyn
