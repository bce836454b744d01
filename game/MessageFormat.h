// How a client expands the numbered placeholders of a server message's
// format: "%e" and a digit d take entry d of a list of string-table entries;
// in the ESI form "%s" and a digit take text d, and "%i" and a digit number
// d, in decimal. A digit beyond its list inserts nothing; every other
// character, a "%" not followed by a placeholder letter and a digit among
// them, is copied. The result holds at most MaxMessageLength characters: an
// inserted entry is cut to the room left. The format is read no further than
// its terminating zero. Main thread only.
#pragma once

#include "tnl/tnlStringPtr.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <cstddef>
#include <string>

namespace Vyn
{

constexpr size_t MaxMessageLength = 255;

// The E form: only "%e" is a placeholder.
std::string expandMessageE(const char *format, const TNL::Vector<TNL::StringTableEntry> &e);

// The ESI form: "%e", "%s" and "%i".
std::string expandMessageESI(const char *format, const TNL::Vector<TNL::StringTableEntry> &e,
                             const TNL::Vector<TNL::StringPtr> &s, const TNL::Vector<TNL::S32> &i);

} // namespace Vyn
