/*
 * Formats log lines and hands them to a linked list of sinks, chosen by type mask. A call on the
 * main thread first delivers lines queued by workers, then passes the innermost line limit, and is
 * formatted only if some sink wants it; a worker call formats at once and queues its text under a
 * mutex. The sink list, shared buffer and line limit have no lock, so other threads must call
 * markWorkerThread before they log. The last part escapes control characters, stepping through
 * text one UTF-8 character at a time.
 */
#include "tnl/tnlLog.h"

#include "tnl/tnlPlatform.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TNL
{

namespace
{
LogConsumer *gLogHead = nullptr;
// Main thread only. The text is copied out before a sink sees it, so a sink that logs in turn may
// reuse the buffer.
char gLogBuffer[LogBufferSize];
constexpr size_t TimeStampBufferSize = 40;
constexpr U8 DeleteByte = 0x7F;
constexpr mode_t LogFileMode = 0666; // less the umask, as fopen makes files

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// A type mask of 0 stands for "every sink with a mask" (logAnyType).
constexpr U32 AnyTypeMask = 0;

thread_local bool tIsWorkerThread = false;
LogLineLimit *gLineLimit = nullptr; // the innermost, main thread only
std::mutex gWorkerLinesMutex;
std::vector<std::pair<U32, std::string>> gWorkerLines;
// Spares the main thread's log calls the lock while no worker has logged.
std::atomic<bool> gHasWorkerLines{false};

std::string formatShared(const char *format, va_list args) TNL_PRINTF(1, 0);
std::string formatShared(const char *format, va_list args)
{
    S32 length = formatIntoBufferV(gLogBuffer, sizeof(gLogBuffer), format, args);
    return std::string(gLogBuffer, size_t(length));
}

// Workers format into a buffer of their own: the shared one is the main thread's.
std::string formatOwn(const char *format, va_list args) TNL_PRINTF(1, 0);
std::string formatOwn(const char *format, va_list args)
{
    std::vector<char> buffer(LogBufferSize);
    S32 length = formatIntoBufferV(buffer.data(), LogBufferSize, format, args);
    return std::string(buffer.data(), size_t(length));
}

bool takes(const LogConsumer *sink, U32 typeMask)
{
    return typeMask == AnyTypeMask ? sink->getTypeMask() != 0 : (sink->getTypeMask() & typeMask) != 0;
}

bool anySinkTakes(U32 typeMask)
{
    for (const LogConsumer *sink = LogConsumer::getHead(); sink; sink = sink->getNext())
        if (takes(sink, typeMask)) return true;
    return false;
}

void dispatch(U32 typeMask, const std::string &text)
{
    for (LogConsumer *sink = LogConsumer::getHead(); sink; sink = sink->getNext())
        if (takes(sink, typeMask)) sink->logLine(text);
}

void logFormatted(U32 typeMask, const char *format, va_list args) TNL_PRINTF(2, 0);
void logFormatted(U32 typeMask, const char *format, va_list args)
{
    if (tIsWorkerThread)
    {
        // The arguments may point at data that is gone after this call, so formatting cannot wait
        // for delivery. Doing it before taking the lock keeps the locked part short.
        std::string text = formatOwn(format, args);
        std::lock_guard<std::mutex> lock(gWorkerLinesMutex);
        gWorkerLines.emplace_back(typeMask, std::move(text));
        gHasWorkerLines.store(true, std::memory_order_release);
        return;
    }
    // Earlier worker lines come out ahead of this one, and go past the line limit without being
    // counted.
    deliverWorkerLogLines();
    if (gLineLimit && !gLineLimit->admits(typeMask)) return;
    // A line no sink takes is not formatted. Workers cannot ask: the sinks
    // are the main thread's, and their lines meet the sinks of delivery time.
    if (anySinkTakes(typeMask)) dispatch(typeMask, formatShared(format, args));
}
} // namespace

LogConsumer::LogConsumer()
{
    mNext = gLogHead;
    if (mNext)
        mNext->mPrev = this;
    gLogHead = this;
}

LogConsumer::~LogConsumer()
{
    if (mPrev)
        mPrev->mNext = mNext;
    else
        gLogHead = mNext;
    if (mNext)
        mNext->mPrev = mPrev;
}

LogConsumer *LogConsumer::getHead()
{
    return gLogHead;
}

void LogConsumer::logLine(std::string line)
{
    // A trailing backslash is dropped and suppresses the newline, so the next line continues this
    // one.
    if (!line.empty() && line.back() == '\\')
        line.pop_back();
    else
        line.push_back('\n');
    writeText(line.c_str());
}

FileLogConsumer::~FileLogConsumer()
{
    close();
}

void FileLogConsumer::close()
{
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
}

bool FileLogConsumer::open(const std::string &path, const char *mode)
{
    close();
    mPath = path;
    const bool append = mode[0] == 'a';
    // Non-blocking for the open alone: a FIFO without a reader fails at once.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
               LogFileMode);
    struct stat status = {};
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)))
        ::close(descriptor);
    else if (descriptor >= 0)
    {
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        mFile = ::fdopen(descriptor, mode);
        if (!mFile) ::close(descriptor);
        // After an append open this is the existing length, so earlier content counts towards the
        // size limit; after truncation it is 0.
        mBytes = U64(status.st_size);
    }
    // Reported on stderr, because rotate() can lead here from inside a log call and logging again
    // would recurse.
    if (!mFile)
        std::fprintf(stderr, "Can't open log file for writing: %s\n", path.c_str());
    return mFile != nullptr;
}

void FileLogConsumer::rotate()
{
    close();
    std::rename(mPath.c_str(), (mPath + RotatedLogSuffix).c_str());
    open(mPath, "w");
}

void FileLogConsumer::writeText(const char *text)
{
    if (!mFile)
        return;
    const size_t length = std::strlen(text);
    // With a limit of 1000 and 990 bytes in the file, a 10-byte line still fits and an 11-byte one
    // rotates first. The mBytes test lets an overlong line go into an empty file instead of
    // rotating for nothing; a limit of 0 turns rotation off.
    if (mSizeLimitBytes > 0 && mBytes > 0 && mBytes + length > mSizeLimitBytes)
    {
        rotate();
        if (!mFile) return;
    }
    const bool written = std::fputs(text, mFile) >= 0 && std::fflush(mFile) == 0;
    if (written)
    {
        mBytes += length;
        mWriteFailed = false;
        return;
    }
    if (!mWriteFailed)
        std::fprintf(stderr, "Could not write to log file %s: %s\n", mPath.c_str(), std::strerror(errno));
    mWriteFailed = true;
    // The stream keeps its error until cleared; later lines try again.
    std::clearerr(mFile);
}

void StdoutLogConsumer::writeText(const char *text)
{
    // Redirected to a file or a pipe the stream is block-buffered: a service
    // manager would see nothing until exit, and a kill would lose it all.
    std::fputs(text, stdout);
    std::fflush(stdout);
}

LogLineLimit::LogLineLimit(U32 typeMask, U32 limit, std::string what)
    : mTypeMask(typeMask), mLimit(limit), mWhat(std::move(what)), mOuter(gLineLimit)
{
    gLineLimit = this;
}

LogLineLimit::~LogLineLimit()
{
    // The outer limit is restored before the summary is logged; with this one still in place the
    // summary would itself be left out. Nested limits must end in reverse order of creation.
    gLineLimit = mOuter;
    if (mLeftOut > 0) logTyped(mTypeMask, "%u more %s not shown", mLeftOut, mWhat.c_str());
}

bool LogLineLimit::admits(U32 typeMask)
{
    // Lines of other types pass uncounted, and so do those of logAnyType, whose mask of 0 shares
    // no bit.
    if ((typeMask & mTypeMask) == 0) return true;
    if (mLogged < mLimit)
    {
        mLogged++;
        return true;
    }
    mLeftOut++;
    return false;
}

void RepeatedLogLine::log(U32 typeMask, const char *format, ...)
{
    const U32 now = getRealMilliseconds();
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFF00 to 0x100 is 0x200, or 512
    // ms. The mLogged test lets the first line through, when there is no earlier time to compare
    // with.
    if (mLogged && now - mLastLoggedMs < IntervalMs)
    {
        mLeftOut++;
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = formatOwn(format, args);
    va_end(args);
    if (mLeftOut > 0)
        text += " (" + std::to_string(mLeftOut) + " more like it in the last " +
                std::to_string((now - mLastLoggedMs) / 1000) + " s)";
    // Passed through %s, since the finished text may hold percent signs.
    logTyped(typeMask, "%s", text.c_str());
    mLogged = true;
    mLastLoggedMs = now;
    mLeftOut = 0;
}

bool isLogTypeEnabled(U32 typeMask)
{
    return typeMask != AnyTypeMask && anySinkTakes(typeMask);
}

void logTyped(U32 typeMask, const char *format, ...)
{
    // Let through, a 0 would be taken for AnyTypeMask and reach every sink with a mask.
    if (typeMask == AnyTypeMask) return; // reaches no sink
    va_list args;
    va_start(args, format);
    logFormatted(typeMask, format, args);
    va_end(args);
}

void logAnyType(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logFormatted(AnyTypeMask, format, args);
    va_end(args);
}

void markWorkerThread()
{
    tIsWorkerThread = true;
}

void deliverWorkerLogLines()
{
    if (!gHasWorkerLines.load(std::memory_order_acquire)) return;
    std::vector<std::pair<U32, std::string>> lines;
    {
        // Only the swap happens under the lock, so workers can keep logging while the sinks write.
        // Moving the lines out first also lets a sink log in turn: its call comes back into this
        // function and does not disturb the vector being walked below.
        std::lock_guard<std::mutex> lock(gWorkerLinesMutex);
        lines.swap(gWorkerLines);
        gHasWorkerLines.store(false, std::memory_order_relaxed);
    }
    for (const auto &[typeMask, text] : lines)
        dispatch(typeMask, text);
}

void logToConsumer(LogConsumer *consumer, const char *format, ...)
{
    if (!consumer) return;
    va_list args;
    va_start(args, format);
    // Nothing here looks at type masks, line limits or the worker queue, and the buffer is the
    // shared one, so only the main thread may call this.
    std::string text = formatShared(format, args);
    va_end(args);
    consumer->logLine(text);
}

bool isControlByte(char c)
{
    // char may be signed; without the casts, bytes from 0x80 up would compare as negative and
    // count as control.
    return U8(c) < U8(' ') || U8(c) == DeleteByte;
}

namespace
{
constexpr U8 ContinuationMask = 0xC0;
constexpr U8 ContinuationBits = 0x80;
constexpr U8 FirstTwoByteLead = 0xC2;
constexpr U8 FirstThreeByteLead = 0xE0;
constexpr U8 FirstFourByteLead = 0xF0;
constexpr U8 LastFourByteLead = 0xF4;
constexpr U8 FirstC1 = 0x80;
constexpr U8 LastC1 = 0x9F;
constexpr U32 LineSeparator = 0x2028;
constexpr U32 ParagraphSeparator = 0x2029;
constexpr char EscapeHex[] = "0123456789ABCDEF";

// Bytes of the UTF-8 sequence a lead byte opens; 1 for a byte that opens none.
size_t sequenceLength(U8 lead)
{
    if (lead < FirstTwoByteLead || lead > LastFourByteLead) return 1;
    return lead < FirstThreeByteLead ? 2 : lead < FirstFourByteLead ? 3 : 4;
}

// The code point of the well-formed sequence of length bytes at text[at].
U32 codePoint(const std::string &text, size_t at, size_t length)
{
    constexpr U8 LeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // For E2 80 A8 the lead gives 2, the next byte makes it 0x80 and the last 0x2028, the line
    // separator.
    U32 code = U8(text[at]) & LeadMasks[length];
    for (size_t i = 1; i < length; i++)
        code = (code << 6) | (U8(text[at + i]) & ~ContinuationMask);
    return code;
}

void appendEscaped(std::string &out, const std::string &text, size_t at, size_t length)
{
    for (size_t i = at; i < at + length; i++)
    {
        // A newline becomes \x0A and a backslash \x5C, so text that already held the four
        // characters \x0A stays distinguishable.
        out += "\\x";
        out += EscapeHex[U8(text[i]) >> 4];
        out += EscapeHex[U8(text[i]) & 0xF];
    }
}

// Copies text with each control character and backslash escaped, except the
// control bytes keep(byte) keeps; after each kept one follows(out, at) may add.
template <class Keep, class Follow>
std::string escapeExcept(const std::string &text, Keep keep, Follow follows)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = characterLength(text, at);
        const bool control = controlCharacterLength(text, at) > 0;
        if (control && keep(text[at]))
        {
            out += text[at];
            follows(out, at);
        }
        else if (control || text[at] == '\\')
            appendEscaped(out, text, at, length);
        else
            out.append(text, at, length);
        at += length;
    }
    return out;
}
} // namespace

size_t characterLength(const std::string &text, size_t at)
{
    const size_t length = sequenceLength(U8(text[at]));
    // A broken or cut-off sequence counts as one byte, so the scan picks up again at the very next
    // byte.
    if (length == 1 || at + length > text.size()) return 1;
    for (size_t i = 1; i < length; i++)
        if ((U8(text[at + i]) & ContinuationMask) != ContinuationBits) return 1;
    return length;
}

size_t controlCharacterLength(const std::string &text, size_t at)
{
    const U8 byte = U8(text[at]);
    const size_t length = characterLength(text, at);
    // A lone byte from 0x80 to 0x9F counts too, since it is a control code in 8-bit character
    // sets; encoded as C2 85, the control 0x85 reports length 2.
    if (length == 1) return isControlByte(char(byte)) || (byte >= FirstC1 && byte <= LastC1) ? 1 : 0;
    const U32 code = codePoint(text, at, length);
    const bool control =
        (code >= FirstC1 && code <= LastC1) || code == LineSeparator || code == ParagraphSeparator;
    return control ? length : 0;
}

std::string escapeControlBytes(const std::string &text)
{
    // As backslashes are escaped too, the result cannot end in the one that logLine takes as a
    // continuation mark.
    return escapeExcept(
        text, [](char) { return false; }, [](std::string &, size_t) {});
}

std::string escapeContinuedLines(const std::string &text)
{
    const auto keep = [](char c) { return c == '\n' || c == '\t'; };
    const auto follows = [&](std::string &out, size_t at)
    {
        // Each line after the first ends up starting with a tab: "a\nb" gains one before b,
        // "a\n\tb" stays as it is, and a final newline gets one as well.
        if (text[at] == '\n' && (at + 1 >= text.size() || text[at + 1] != '\t')) out += '\t';
    };
    return escapeExcept(text, keep, follows);
}

std::string getTimeStamp()
{
    std::tm local = localNow();
    char buffer[TimeStampBufferSize];
    // strftime returns the length without the NUL, or 0 if the text does not fit, which gives an
    // empty string.
    return std::string(buffer, std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %a %H:%M:%S", &local));
}

std::string getShortTimeStamp()
{
    std::tm local = localNow();
    char buffer[TimeStampBufferSize];
    return std::string(buffer, std::strftime(buffer, sizeof(buffer), "%H:%M", &local));
}

} // namespace TNL
