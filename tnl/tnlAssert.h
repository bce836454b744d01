// Fatal checks for programming errors. Data from the network or from files
// must never reach one of these: its reader handles the limit itself.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{

// Logs "Assert: <message> in <file> line <line>" under LogError, then asks the
// user Retry/Cancel. Cancel (and every build without a window) ends the process
// with exit code 1; Retry returns so the caller can break into the debugger.
void assertFailed(const char *file, U32 line, const char *message);

// True while the assertion alert is up.
bool isAssertInProgress();

} // namespace TNL

#define TNLAssert(condition, message)                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            ::TNL::assertFailed(__FILE__, __LINE__, message);                                                \
            __builtin_trap();                                                                                \
        }                                                                                                    \
    } while (0)
