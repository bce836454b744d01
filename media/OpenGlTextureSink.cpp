/*
 * Keeps single-channel glyph images in OpenGL textures and draws text triangles from them. A
 * texture name from creation is what upload, drawing and deletion take, so a live name and a
 * current context are needed throughout. One shared sink, built on first use, serves all callers.
 */
#include "media/GlyphTextureSink.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{

class OpenGlTextureSink : public GlyphTextureSink
{
  public:
    U32 createAlphaTexture(S32 width, S32 height, const U8 *image) override
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // The name stays 0 when generation fails, and 0 is passed on as the failure result.
        if (texture == 0) return 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, image);
        // The default minifying filter expects mipmaps, which are not supplied here; without this
        // line the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        return texture;
    }

    void uploadAlpha(U32 texture, S32 x, S32 y, S32 width, S32 height, const U8 *pixels) override
    {
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // glyph rows are not padded
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }

    void drawTriangles(U32 texture, const F32 *vertices, S32 vertexCount) override
    {
        constexpr GLsizei Stride = 4 * sizeof(F32);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, Stride, vertices);
        // Vertices are interleaved as x, y, u, v: 16 bytes apart, texture coordinates two floats
        // in.
        glTexCoordPointer(2, GL_FLOAT, Stride, vertices + 2);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    void deleteTexture(U32 texture) override
    {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
};

} // namespace

GlyphTextureSink &getOpenGlTextureSink()
{
    static OpenGlTextureSink sink;
    return sink;
}

} // namespace Vyn
