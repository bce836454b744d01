// Strict UTF-8 decoding one byte at a time (no overlong forms, no surrogates
// U+D800 to U+DFFF, nothing above U+10FFFF), by a table-driven automaton.
// The caller keeps the state and the code point between bytes, both 0 at the
// start of a string. Pure functions; any thread.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

constexpr U32 Utf8Accept = 0; // a code point is complete
constexpr U32 Utf8Reject = 1; // invalid input; the automaton stays here

// Feeds one byte; returns the new state. In state Utf8Accept *codepoint holds
// the completed code point.
U32 decodeUtf8(U32 *state, U32 *codepoint, U8 byte);

} // namespace Vyn
