// A texture sink that records what the glyph atlas asks of it, for checking
// packing, rasterisation and batching without OpenGL. With a forward sink
// it also passes every call on (to count the calls of real drawing).
#pragma once

#include "media/GlyphTextureSink.h"

#include <vector>

namespace Vyn::TestSupport
{

struct Upload
{
    U32 texture;
    S32 x, y, w, h;
};

struct Draw
{
    U32 texture;
    S32 vertexCount;
    std::vector<F32> vertices; // x, y, s, t each
};

class RecordingTextureSink : public GlyphTextureSink
{
  public:
    explicit RecordingTextureSink(GlyphTextureSink *forward = nullptr) : mForward(forward) {}

    U32 createAlphaTexture(S32 width, S32 height, const U8 *image) override
    {
        if (texturesLeft == 0) return 0;
        texturesLeft--;
        const U32 id = mForward ? mForward->createAlphaTexture(width, height, image) : ++mLastId;
        if (id) created.push_back(id);
        return id;
    }

    void uploadAlpha(U32 texture, S32 x, S32 y, S32 w, S32 h, const U8 *pixels) override
    {
        uploads.push_back({texture, x, y, w, h});
        if (mForward) mForward->uploadAlpha(texture, x, y, w, h, pixels);
    }

    void drawTriangles(U32 texture, const F32 *vertices, S32 vertexCount) override
    {
        draws.push_back({texture, vertexCount, std::vector<F32>(vertices, vertices + vertexCount * 4)});
        if (mForward) mForward->drawTriangles(texture, vertices, vertexCount);
    }

    void deleteTexture(U32 texture) override
    {
        deleted.push_back(texture);
        if (mForward) mForward->deleteTexture(texture);
    }

    S32 texturesLeft = -1; // textures it will still make; -1: no limit
    std::vector<U32> created;
    std::vector<Upload> uploads;
    std::vector<Draw> draws;
    std::vector<U32> deleted;

  private:
    GlyphTextureSink *mForward;
    U32 mLastId = 0;
};

} // namespace Vyn::TestSupport
