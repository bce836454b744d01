/*
 * Records the results of nondeterministic calls as one bit stream and feeds them back in the same
 * order. All state sits in one file-wide struct shared by the static hooks. replayBits and
 * recordBits show the pattern for a call site: begin a block, move the values, end the block.
 * Beginning gives null unless the mode fits and an EntryScope is open. Ending a write block syncs
 * the file; ending a read block checks the position and stops playback on failure.
 */
#include "tnl/tnlJournal.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace TNL
{

namespace
{
constexpr U32 NoLimit = 0xFFFFFFFF;
constexpr U32 NoBreakBlock = 0;
constexpr const char *InvalidTokenName = "INVALID";

constexpr std::array<const char *, 7> RegisteredTokens = {
    JournalToken::RealMilliseconds,
    JournalToken::HighPrecisionTimerValue,
    JournalToken::HighPrecisionMilliseconds,
    JournalToken::SocketConstruct,
    JournalToken::SocketDestruct,
    JournalToken::SocketSendTo,
    JournalToken::SocketRecvFrom,
};

struct JournalState
{
    Journal *instance = nullptr;
    Journal::Mode mode = Journal::Off;
    bool insideEntry = false;

    std::FILE *file = nullptr;
    U32 filePosition = Journal::HeaderBytes; // where the write stream's byte 0 goes
    U32 syncedBits = 0;                      // bits of the write stream already in the file
    std::unique_ptr<BitStream> writeStream;

    std::vector<U8> readBytes;
    std::unique_ptr<BitStream> readStream;
    // Counted from the file's first bit, so the 32 header bits are part of it.
    U32 lastReadableBit = NoLimit;

    U32 blockCount = 0;
    U32 breakBlock = NoBreakBlock;
};

// Constant-initialised so the clocks may ask for the mode during static
// initialisation of other files.
constinit JournalState gState;

// The registered names sorted with duplicates removed; a token's number is
// its index here plus one. Built on first use.
const std::vector<const char *> &sortedTokenNames()
{
    static const std::vector<const char *> names = []
    {
        std::vector<const char *> sorted(RegisteredTokens.begin(), RegisteredTokens.end());
        // Names are compared by content, not by pointer. The sort must come first, because
        // std::unique drops only adjacent duplicates; it also makes the numbers independent of the
        // order in RegisteredTokens.
        auto less = [](const char *a, const char *b) { return std::strcmp(a, b) < 0; };
        auto same = [](const char *a, const char *b) { return std::strcmp(a, b) == 0; };
        std::sort(sorted.begin(), sorted.end(), less);
        sorted.erase(std::unique(sorted.begin(), sorted.end(), same), sorted.end());
        return sorted;
    }();
    return names;
}

void writeLittleEndian32(U8 *bytes, U32 value)
{
    for (U32 i = 0; i < 4; i++)
        bytes[i] = U8(value >> (8 * i));
}

bool readWholeFile(const char *fileName, std::vector<U8> &bytes)
{
    std::FILE *file = std::fopen(fileName, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

void failPlayback(const char *reason)
{
    logTyped(LogFatalError, "checkReadPosition failed: %s", reason);
}
} // namespace

Journal::Journal()
{
    TNLAssert(gState.instance == nullptr, "Cannot construct more than one Journal instance.");
    gState.instance = this;
    setValueJournal(this);
}

Journal::~Journal()
{
    stop();
    setValueJournal(nullptr);
    gState.instance = nullptr;
}

Journal::Mode Journal::getMode()
{
    return gState.mode;
}

void Journal::stop()
{
    // Must run while the mode is still Recording, or the sync would return without writing the
    // pending bits. The insideEntry flag is left alone, since playback can stop in the middle of
    // an entry.
    syncWriteStream();
    if (gState.file) std::fclose(gState.file);
    gState.file = nullptr;
    gState.writeStream.reset();
    gState.readStream.reset();
    gState.readBytes.clear();
    gState.lastReadableBit = NoLimit;
    gState.mode = Off;
}

bool Journal::record(const char *fileName)
{
    // Opened before stop(), so a failure to open leaves a running journal going.
    std::FILE *file = std::fopen(fileName, "wb");
    if (!file) return false;
    stop();
    gState.file = file;
    gState.filePosition = HeaderBytes;
    gState.syncedBits = 0;
    gState.writeStream = std::make_unique<BitStream>();
    gState.mode = Recording;
    return true;
}

bool Journal::load(const char *fileName)
{
    std::vector<U8> bytes;
    if (!readWholeFile(fileName, bytes)) return false;
    // stop() resets the limit, so one set before loading is carried over here.
    U32 lastReadable = gState.lastReadableBit;
    stop();

    gState.readBytes = std::move(bytes);
    U32 fileBits = U32(gState.readBytes.size()) * 8;
    gState.readStream = std::make_unique<BitStream>(gState.readBytes.data(), U32(gState.readBytes.size()));
    // A short file leaves the error flag set here; the first played-back
    // call reports it.
    U32 totalBits = gState.readStream->readInt(HeaderBits);
    // The header may claim more than the file holds; the bytes really
    // there are the limit.
    U32 readableBits = std::min(totalBits, fileBits);
    gState.readStream->setMaxBitSizes(readableBits, 0);
    gState.lastReadableBit = std::min(lastReadable, readableBits);
    // Reset here rather than in stop(), so the count can still be read after playback has ended.
    gState.blockCount = 0;
    gState.mode = Playback;
    return true;
}

void Journal::syncWriteStream()
{
    if (gState.mode != Recording || !gState.file || !gState.writeStream) return;
    BitStream &stream = *gState.writeStream;
    U32 bits = stream.getBitPosition();
    // After a sync the stream still holds the syncedBits bits of a partial byte, so equal
    // positions mean nothing new was added.
    if (bits == gState.syncedBits) return;

    U8 *data = stream.getBuffer();
    U32 byteCount = (bits + 7) / 8;
    U32 partialBits = bits % 8;
    // Unwritten bits of the last byte go out as zeros, so equal runs give
    // equal files.
    if (partialBits) data[byteCount - 1] &= U8((1u << partialBits) - 1);

    U8 header[HeaderBytes];
    // filePosition starts at 4, which brings the header's own 32 bits into the total. With 13 bits
    // in a new recording, byteCount is 2, partialBits is 5 and the header says 13 + 32 = 45.
    writeLittleEndian32(header, bits + 8 * gState.filePosition);
    bool ok = std::fseek(gState.file, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, HeaderBytes, gState.file) == HeaderBytes;
    ok = ok && std::fseek(gState.file, long(gState.filePosition), SEEK_SET) == 0 &&
         std::fwrite(data, 1, byteCount, gState.file) == byteCount;
    ok = ok && std::fflush(gState.file) == 0;
    TNLAssert(ok, "Write failure");

    // A partial last byte stays in the stream and is written again, whole
    // or not, at the next sync.
    if (partialBits)
    {
        // Continuing that case, the second byte moves to the front, filePosition goes from 4 to 5
        // and the stream resumes at bit 5. With 3 more bits the next sync sees 8 bits, overwrites
        // file byte 5 and writes a total of 8 + 40 = 48.
        data[0] = data[byteCount - 1];
        gState.filePosition += bits / 8;
    }
    else
        gState.filePosition += byteCount;
    stream.setBitPosition(partialBits);
    gState.syncedBits = partialBits;
}

bool Journal::checkReadPosition()
{
    if (gState.mode != Playback || !gState.readStream) return false;
    const BitStream &stream = *gState.readStream;
    if (!stream.isValid())
        failPlayback("Invalid stream read");
    else if (stream.getBitPosition() > gState.lastReadableBit)
        failPlayback("Read past end of journal");
    else
        return true;
    // A damaged journal cannot be replayed further: the rest of the run
    // takes the live paths.
    stop();
    return false;
}

void Journal::setLastReadablePosition(U32 bitPosition)
{
    gState.lastReadableBit = std::min(gState.lastReadableBit, bitPosition);
}

void Journal::setBreakBlock(U32 blockNumber)
{
    gState.breakBlock = blockNumber;
}

U32 Journal::getBlockCount()
{
    return gState.blockCount;
}

U32 Journal::getTokenNumber(const char *name)
{
    if (!name) return 0;
    const std::vector<const char *> &names = sortedTokenNames();
    for (size_t i = 0; i < names.size(); i++)
        if (std::strcmp(names[i], name) == 0) return U32(i + 1);
    return 0;
}

const char *Journal::getTokenName(U32 number)
{
    const std::vector<const char *> &names = sortedTokenNames();
    return number >= 1 && number <= names.size() ? names[number - 1] : InvalidTokenName;
}

BitStream *Journal::beginReadBlock(const char *token)
{
    if (gState.mode != Playback || !gState.insideEntry) return nullptr;
    TNLAssert(getTokenNumber(token) != 0, "Journal block with an unregistered token");
    // Counted before the comparison, so blocks are numbered from 1 and 0 can mean no break.
    gState.blockCount++;
    if (gState.breakBlock != NoBreakBlock && gState.blockCount == gState.breakBlock) std::raise(SIGTRAP);
    return gState.readStream.get();
}

bool Journal::endReadBlock()
{
    // A failed check destroys the stream that beginReadBlock gave out, so callers must not touch
    // it again.
    return checkReadPosition();
}

BitStream *Journal::beginWriteBlock(const char *token)
{
    if (gState.mode != Recording || !gState.insideEntry) return nullptr;
    TNLAssert(getTokenNumber(token) != 0, "Journal block with an unregistered token");
    return gState.writeStream.get();
}

void Journal::endWriteBlock()
{
    // Each finished block is flushed to the system, so a recording of a run that crashes later
    // still holds it.
    syncWriteStream();
}

bool Journal::replayBits(const char *token, U32 bitCount, U64 &value)
{
    BitStream *stream = beginReadBlock(token);
    if (!stream) return false;
    // value is overwritten even when the read fails, so a caller may use it only if this returns
    // true. The width must match the recorded one, as nothing in the stream marks where a value
    // ends.
    value = stream->readInt64(U8(bitCount));
    return endReadBlock();
}

void Journal::recordBits(const char *token, U32 bitCount, U64 value)
{
    if (BitStream *stream = beginWriteBlock(token))
    {
        stream->writeInt64(value, U8(bitCount));
        endWriteBlock();
    }
}

Journal::EntryScope::EntryScope() : mWasInside(gState.insideEntry)
{
    gState.insideEntry = true;
}

Journal::EntryScope::~EntryScope()
{
    // Restoring the saved flag rather than clearing it keeps an outer entry active after a nested
    // one ends.
    gState.insideEntry = mWasInside;
}

} // namespace TNL
