// What both fuzz targets start with: every log sink silenced, since a fuzzed
// input may log a line for each of its bad lines and printing them all would
// be most of the time.
#pragma once

#include "tnl/tnlLog.h"

inline void quietAllLogSinks()
{
    for (TNL::LogConsumer *sink = TNL::LogConsumer::getHead(); sink; sink = sink->getNext())
        sink->setTypeMask(0);
}
