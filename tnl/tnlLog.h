// One printf-style log call routed by a 32-bit type mask to every sink whose
// mask shares a bit with it. Nothing is added to a line: no timestamp, no type
// name, no prefix. A line ending in a backslash continues without a line feed.
// Sinks and the shared buffer belong to the main thread: a thread marked as a
// worker (markWorkerThread; every Thread body is) may call logTyped and
// logAnyType, whose lines wait in a locked queue until the main thread
// delivers them, at its next log call or deliverWorkerLogLines.
#pragma once

#include "tnl/tnlTypes.h"

#include <cstdio>
#include <string>

namespace TNL
{

enum LogType : U32
{
    LogFatalError = BIT(0),
    LogError = BIT(1),
    LogWarning = BIT(2),
    LogConnection = BIT(3),
    LogConnectionProtocol = BIT(6),
    LogNetConnection = BIT(7),
    LogEventConnection = BIT(8),
    LogGhostConnection = BIT(9),
    LogNetInterface = BIT(10),
    LogPlatform = BIT(11),
    LogNetBase = BIT(12),
    LogUDP = BIT(13),
    // The game's own types.
    LogLevelLoaded = BIT(14),
    LogLuaObjectLifecycle = BIT(15),
    LuaLevelGenerator = BIT(16),
    LuaBotMessage = BIT(17),
    ServerFilter = BIT(18),
    LogConfigurationError = BIT(21),
    LogLevelError = BIT(22), // a level line that could not be read
};

constexpr U32 LogAllTypes = 0xFFFFFFFFu;
constexpr U32 LogBufferSize = 8192;

// A log sink. Constructing one links it at the head of the process-wide list
// (newest sink first); destroying it unlinks it.
class LogConsumer
{
  public:
    LogConsumer();
    virtual ~LogConsumer();
    LogConsumer(const LogConsumer &) = delete;
    LogConsumer &operator=(const LogConsumer &) = delete;

    void setTypeMask(U32 mask) { mTypeMask = mask; }
    void setType(U32 bits, bool on) { mTypeMask = on ? (mTypeMask | bits) : (mTypeMask & ~bits); }
    U32 getTypeMask() const { return mTypeMask; }

    // Adds the line feed (or drops a trailing backslash), then writeText.
    void logLine(std::string line);

    LogConsumer *getNext() const { return mNext; }
    static LogConsumer *getHead();

  protected:
    virtual void writeText(const char *text) = 0;

  private:
    LogConsumer *mNext = nullptr; // constructed before this one
    LogConsumer *mPrev = nullptr; // constructed after this one
    U32 mTypeMask = LogAllTypes;
};

// Writes every line to a file and flushes it at once. A file that cannot be
// opened is reported once on standard error and its lines are dropped, so a
// server with an unwritable log folder keeps running; so is the first line
// that cannot be written (a full disk) after lines that could. A file that
// reaches its size limit is renamed with RotatedLogSuffix, replacing the one
// renamed before, and a new file is begun: a log takes at most twice the
// limit on disk.
class FileLogConsumer : public LogConsumer
{
  public:
    static constexpr U64 DefaultSizeLimitBytes = 16 * 1024 * 1024;

    FileLogConsumer() = default;
    ~FileLogConsumer() override;

    // Closes any open file, then opens path with an fopen mode ("w", "a").
    // Only a regular file (or none yet) is opened: a FIFO or a device under
    // the name is refused at once, never waited on. Returns false when the
    // file could not be opened.
    bool open(const std::string &path, const char *mode);
    bool isOpen() const { return mFile != nullptr; }
    void close();
    // 0: no limit.
    void setSizeLimit(U64 bytes) { mSizeLimitBytes = bytes; }

  protected:
    void writeText(const char *text) override;

  private:
    // Renames the full file and opens a new one in its place.
    void rotate();

    std::FILE *mFile = nullptr;
    std::string mPath;
    U64 mBytes = 0; // in the open file
    U64 mSizeLimitBytes = DefaultSizeLimitBytes;
    bool mWriteFailed = false; // reported; reset once a line is written again
};

inline constexpr const char *RotatedLogSuffix = ".1";

// Standard output, flushed after each line whatever it is connected to.
class StdoutLogConsumer : public LogConsumer
{
  protected:
    void writeText(const char *text) override;
};

// While one lives (main thread), lines of the main thread whose type shares a
// bit with its mask reach the sinks only up to its limit; the rest are
// counted, and its end logs one line (of its mask's types) saying how many
// were left out, with the text given: "%u more <what> not shown". Limits
// nest; the innermost one counts.
class LogLineLimit
{
  public:
    LogLineLimit(U32 typeMask, U32 limit, std::string what);
    ~LogLineLimit();
    LogLineLimit(const LogLineLimit &) = delete;
    LogLineLimit &operator=(const LogLineLimit &) = delete;

    // False when a line of the type is to be left out.
    bool admits(U32 typeMask);

  private:
    U32 mTypeMask;
    U32 mLimit;
    std::string mWhat;
    U32 mLogged = 0;
    U32 mLeftOut = 0;
    LogLineLimit *mOuter;
};

// A log line that a caller may meet again and again (one per packet, say):
// the first is logged, then at most one per IntervalMs, each telling how many
// like it were left out since the one before: "<line> (%u more like it in
// the last %u s)". One per call site, lasting as long as the callers do; a
// count still open when it ends goes unlogged. Main thread only.
class RepeatedLogLine
{
  public:
    static constexpr U32 IntervalMs = 60 * 1000;

    void log(U32 typeMask, const char *format, ...) TNL_PRINTF(3, 4);
    // Lines left out since the last one logged.
    U32 getLeftOut() const { return mLeftOut; }

  private:
    bool mLogged = false;
    U32 mLastLoggedMs = 0;
    U32 mLeftOut = 0;
};

// True when some sink takes lines of a type in the mask: callers on hot paths
// skip formatting lines that no sink would take.
bool isLogTypeEnabled(U32 typeMask);

void logTyped(U32 typeMask, const char *format, ...) TNL_PRINTF(2, 3);
// Every type mask: reaches each sink whose mask is not 0.
void logAnyType(const char *format, ...) TNL_PRINTF(1, 2);
void logToConsumer(LogConsumer *consumer, const char *format, ...) TNL_PRINTF(2, 3);

// The calling thread's log lines go through the worker queue from now on.
void markWorkerThread();
// Main thread: hands the queued lines of worker threads to the sinks, in the
// order they were logged.
void deliverWorkerLogLines();

// Below 0x20, or 0x7F: the bytes that can break a log line or drive a terminal.
bool isControlByte(char c);

// ---- Text from outside (a peer, a file, a script) ----
// One reading of such text serves every path it takes to a log or a player.
// A character is a byte, or the bytes of one well-formed UTF-8 sequence. It
// is a control character when it is a control byte, a C1 control (U+0080 to
// U+009F, as UTF-8 or as a lone byte 0x80 to 0x9F that continues no
// sequence: the 8-bit form terminals obey), or U+2028 or U+2029 (line and
// paragraph separators).

// Bytes of the character that starts at text[at] (at < text.size()).
size_t characterLength(const std::string &text, size_t at);
// Bytes of the control character that starts at text[at]; 0 for another.
size_t controlCharacterLength(const std::string &text, size_t at);

// For a log line: every byte of a control character written as \xNN, and
// each backslash as \x5C (so that the text cannot end the line in the
// backslash that joins the next one), so that the text can neither break its
// line nor forge or swallow another.
std::string escapeControlBytes(const std::string &text);
// The same for text that runs over several lines (a script's message or its
// error with a traceback): line feeds kept, each followed by a tab, and tabs
// kept, so that no part of it starts a log line of its own.
std::string escapeContinuedLines(const std::string &text);

// Local time as "2013-11-27 Wed 06:05:01" and "06:05".
std::string getTimeStamp();
std::string getShortTimeStamp();

} // namespace TNL
