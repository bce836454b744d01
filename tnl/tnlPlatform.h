// Clocks, sleep, alerts, process exit and bounded formatting.
#pragma once

#include "tnl/tnlTypes.h"

#include <cstdarg>

namespace TNL
{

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
