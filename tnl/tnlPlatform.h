// Clocks, sleep, alerts, process exit and bounded formatting, and the hook
// through which a journal records or replays what the clocks read.
#pragma once

#include "tnl/tnlTypes.h"

#include <bit>
#include <cstdarg>
#include <type_traits>

namespace TNL
{

// Where journaled values go while a journal records or plays back. The
// journal (a higher layer) installs itself with setValueJournal and removes
// itself when it goes; with none installed every journaled call takes its
// normal path. Main thread only.
class ValueJournal
{
  public:
    virtual ~ValueJournal() = default;
    // True, with the recorded value, when the call plays back.
    virtual bool replayBits(const char *token, U32 bitCount, U64 &value) = 0;
    // Appends the live value when the call records.
    virtual void recordBits(const char *token, U32 bitCount, U64 value) = 0;
};

void setValueJournal(ValueJournal *journal);
ValueJournal *getValueJournal();

// Names of the journaled call sites of this layer.
namespace JournalToken
{
inline constexpr char RealMilliseconds[] = "getRealMilliseconds";
inline constexpr char HighPrecisionTimerValue[] = "getHighPrecisionTimerValue";
inline constexpr char HighPrecisionMilliseconds[] = "getHighPrecisionMilliseconds";
} // namespace JournalToken

// A call whose whole result is one 32- or 64-bit value: plays the value back,
// or runs live() and records what it returns.
template <class T, class Live> T journaledValue(const char *token, Live live)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "journaled values are 32 or 64 bits");
    using Bits = std::conditional_t<sizeof(T) == 4, U32, U64>;
    ValueJournal *journal = getValueJournal();
    U64 recorded = 0;
    if (journal && journal->replayBits(token, sizeof(T) * 8, recorded))
        return std::bit_cast<T>(Bits(recorded));
    T value = live();
    if (journal) journal->recordBits(token, sizeof(T) * 8, std::bit_cast<Bits>(value));
    return value;
}

// Milliseconds from a monotonic clock; wraps after about 49.7 days, so take
// differences in unsigned 32-bit arithmetic.
U32 getRealMilliseconds();

// Raw high-precision counter, in nanoseconds on this platform.
U64 getHighPrecisionTimerValue();

// Converts a counter value (usually a difference of two) to milliseconds.
F64 getHighPrecisionMilliseconds(U64 timerValue);

// Milliseconds per counter tick (1e-6 with a nanosecond counter).
F64 getMillisecondsPerTick();

void platformSleep(U32 milliseconds);

// Alerts go to standard error: there is no modal box without a window, and a
// retry alert always answers Cancel (false).
void showAlert(const char *caption, const char *text);
bool showRetryAlert(const char *caption, const char *text);
bool showAssertAlert(const char *message, const char *caption, bool retryWanted);

// Ends the process at once with exit code 1, running no destructors.
[[noreturn]] void quitProcess();

// Formats at most capacity - 1 characters and always terminates (capacity > 0).
// Returns the number of characters written.
S32 formatIntoBuffer(char *destination, U32 capacity, const char *format, ...) TNL_PRINTF(3, 4);
S32 formatIntoBufferV(char *destination, U32 capacity, const char *format, va_list args) TNL_PRINTF(3, 0);

// Formats into one shared 4096-byte buffer; the text lives until the next call.
// Main thread only.
const char *formatTemp(const char *format, ...) TNL_PRINTF(1, 2);

constexpr U32 FormatTempBufferSize = 4096;

} // namespace TNL
