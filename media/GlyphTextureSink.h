// Where the glyph atlas sends its texture work: creating alpha pages,
// uploading glyph images, drawing the queued quads and deleting pages. The
// program uses the OpenGL sink; tests record the calls or wrap the OpenGL
// sink to count them. Main thread only (the OpenGL sink needs a current
// context).
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

class GlyphTextureSink
{
  public:
    virtual ~GlyphTextureSink() = default;

    // A new width by height texture of 8-bit alpha texels defined from image
    // (width * height bytes), with linear filtering. 0 when none could be made.
    virtual U32 createAlphaTexture(S32 width, S32 height, const U8 *image) = 0;
    // Replaces a width by height block at (x, y) with pixels (rows of width bytes).
    virtual void uploadAlpha(U32 texture, S32 x, S32 y, S32 width, S32 height, const U8 *pixels) = 0;
    // Draws vertexCount vertices of (x, y, s, t) floats as triangles with the
    // texture, tinted by the current colour and blend state.
    virtual void drawTriangles(U32 texture, const F32 *vertices, S32 vertexCount) = 0;
    virtual void deleteTexture(U32 texture) = 0;
};

// The sink that talks to the current OpenGL context.
GlyphTextureSink &getOpenGlTextureSink();

} // namespace Vyn
