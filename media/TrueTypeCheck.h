// A structural check of a TrueType or OpenType image before the TrueType
// library parses it: the library trusts every offset it reads, so a
// truncated or foreign file would make it read outside the image. Pure
// function; any thread.
#pragma once

#include "tnl/tnlTypes.h"

#include <cstddef>

namespace Vyn
{

using namespace TNL;

// True when the table directory and every table the rasteriser reads
// (cmap and its subtables, head, hhea, hmtx, maxp, and loca with glyf or a
// CFF table) lie inside the size bytes of data, with consistent counts.
bool isUsableTrueTypeImage(const U8 *data, size_t size);

} // namespace Vyn
