/*
 * Draws the caller's packed x, y pairs directly, with OpenGL's vertex array enabled just for the
 * call.
 */
#include "client/media/RenderUtils.h"

#include <GL/gl.h>

namespace Vyn
{

void drawVertexArray(const F32 *vertices, S32 count, U32 mode)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GLenum(mode), 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace Vyn
