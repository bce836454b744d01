// Thin wrappers over single OpenGL calls shared by the client's drawing code.
// Drawing is immediate, with the current transform and colour; main thread
// only, with a current OpenGL context.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

constexpr F32 DefaultLineWidth = 2; // what every drawing function leaves set

// Draws count vertices of two floats (x, y) each with the OpenGL primitive
// mode (GL_LINE_STRIP and so on).
void drawVertexArray(const F32 *vertices, S32 count, U32 mode);

} // namespace Vyn
