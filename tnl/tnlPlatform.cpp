/*
 * Supplies the POSIX side of the library: clocks, sleep, alerts, bounded formatting and the
 * assertion handler. Clock readings and the tick conversion pass through journaledValue, and both
 * clocks share one monotonic source. A failed assertion is logged, shown on stderr and then ends
 * the process, since the alerts here cannot ask for a retry and return false.
 */
#include "tnl/tnlPlatform.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace TNL
{

namespace
{
constexpr F64 MillisecondsPerNanosecond = 1e-6;
constexpr U32 AssertCaptionSize = 2048;

// Shared by all formatTemp calls, so a result lasts only until the next call.
char gFormatTempBuffer[FormatTempBufferSize];
bool gAssertInProgress = false;
// Constant-initialised so the clocks may be read during static
// initialisation of other files, before any journal exists.
constinit ValueJournal *gValueJournal = nullptr;

U64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return U64(now.tv_sec) * 1000000000ull + U64(now.tv_nsec);
}
} // namespace

void setValueJournal(ValueJournal *journal)
{
    gValueJournal = journal;
}

ValueJournal *getValueJournal()
{
    return gValueJournal;
}

// The clocks are journaled: a recorded run replays the same readings.
U32 getRealMilliseconds()
{
    // Narrowing to 32 bits wraps the count after about 49.7 days of monotonic time, so intervals
    // need unsigned subtraction.
    return journaledValue<U32>(JournalToken::RealMilliseconds,
                               [] { return U32(monotonicNanoseconds() / 1000000ull); });
}

U64 getHighPrecisionTimerValue()
{
    return journaledValue<U64>(JournalToken::HighPrecisionTimerValue, [] { return monotonicNanoseconds(); });
}

F64 getMillisecondsPerTick()
{
    return MillisecondsPerNanosecond;
}

F64 getHighPrecisionMilliseconds(U64 timerValue)
{
    // A timer value of 2500000 gives 2.5.
    return journaledValue<F64>(JournalToken::HighPrecisionMilliseconds,
                               [timerValue] { return F64(timerValue) * MillisecondsPerNanosecond; });
}

void platformSleep(U32 milliseconds)
{
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a nanosecond part of a whole second
    // or more.
    timespec want{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    timespec left{};
    // A signal ends nanosleep early with EINTR and the unslept time in left, so the next round
    // waits only for the remainder. Any other error ends the loop.
    while (nanosleep(&want, &left) != 0 && errno == EINTR)
        want = left;
}

void showAlert(const char *caption, const char *text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

bool showRetryAlert(const char *caption, const char *text)
{
    showAlert(caption, text);
    return false;
}

bool showAssertAlert(const char *message, const char *caption, bool retryWanted)
{
    if (retryWanted)
        return showRetryAlert(caption, message);
    showAlert(caption, message);
    return false;
}

void quitProcess()
{
    // _exit skips exit handlers and static destructors, so buffered output has to be flushed
    // first.
    std::fflush(nullptr);
    _exit(1);
}

S32 formatIntoBufferV(char *destination, U32 capacity, const char *format, va_list args)
{
    // No room even for the terminator, so the destination is left untouched.
    if (capacity == 0)
        return 0;
    int written = std::vsnprintf(destination, capacity, format, args);
    if (written < 0)
    {
        destination[0] = 0;
        return 0;
    }
    // vsnprintf returns the length of the untruncated text: 12 characters into a capacity of 8
    // store 7 and a terminator, and 7 is returned.
    return written >= S32(capacity) ? S32(capacity - 1) : written;
}

S32 formatIntoBuffer(char *destination, U32 capacity, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    S32 written = formatIntoBufferV(destination, capacity, format, args);
    va_end(args);
    return written;
}

const char *formatTemp(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    formatIntoBufferV(gFormatTempBuffer, sizeof(gFormatTempBuffer), format, args);
    va_end(args);
    return gFormatTempBuffer;
}

bool isAssertInProgress()
{
    return gAssertInProgress;
}

void assertFailed(const char *file, U32 line, const char *message)
{
    logTyped(LogError, "Assert: %s in %s line %u", message, file, line);
    // Raised before the alert, so code that runs while it is shown can tell through
    // isAssertInProgress.
    gAssertInProgress = true;

    char caption[AssertCaptionSize];
    formatIntoBuffer(caption, sizeof(caption), "Fatal: (%s: %ld)", file, long(line));
    if (!showAssertAlert(message, caption, true))
        quitProcess();
    gAssertInProgress = false;
}

} // namespace TNL
