/*
 * Keeps trails of recent positions and draws each as a fading line strip. The constructors put a
 * trail at the head of an intrusive doubly linked list and the destructor takes it out, so
 * renderTrails reaches it without any registration by its owner. New points enter at the front of
 * the node vector while ageing works at the back, so a point's index alone gives its place in the
 * fade.
 */
#include "media/render/FxTrail.h"

#include "media/RenderUtils.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{

namespace
{

FxTrail *gTrails = nullptr; // newest first

// m is the point's place in the trail, 0 at the newest and below 1 at the oldest. Channels may run
// below 0, as 1 - 2 * m does past the middle; OpenGL clamps them.
void trailColor(S32 type, F32 m, F32 rgba[4])
{
    switch (type)
    {
    case TrailCloaked: rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0; break;
    case TrailTurbo:
        rgba[0] = rgba[1] = 1 - m;
        rgba[2] = 0;
        rgba[3] = 1 - m;
        break;
    case TrailSmoke:
        rgba[0] = 0.5f - 0.5f * m;
        rgba[1] = rgba[2] = 0.5f - m;
        rgba[3] = 0.4f - 0.2f * m;
        break;
    default:
        rgba[0] = rgba[1] = 1 - 2 * m;
        rgba[2] = 1;
        rgba[3] = 0.7f - 0.7f * m;
        break;
    }
}

} // namespace

FxTrail::FxTrail(S32 nodeLifeMs, S32 maxNodes) : mNodes(maxNodes), mNodeLife(nodeLifeMs), mMaxNodes(maxNodes)
{
    link();
}

FxTrail::FxTrail(const FxTrail &other) : mNodes(other.mNodes), mNodeLife(other.mNodeLife), mMaxNodes(other.mMaxNodes)
{
    link();
}

// Leaves the links alone: both trails are already on the list, and copying mNext or mPrevious
// would corrupt it.
FxTrail &FxTrail::operator=(const FxTrail &other)
{
    mNodes = other.mNodes;
    mNodeLife = other.mNodeLife;
    mMaxNodes = other.mMaxNodes;
    return *this;
}

FxTrail::~FxTrail()
{
    unlink();
}

void FxTrail::link()
{
    mNext = gTrails;
    if (gTrails) gTrails->mPrevious = this;
    gTrails = this;
}

void FxTrail::unlink()
{
    if (mPrevious)
        mPrevious->mNext = mNext;
    else
        gTrails = mNext;
    if (mNext) mNext->mPrevious = mPrevious;
    mNext = mPrevious = nullptr;
}

void FxTrail::update(const Point &pos, S32 nodeType)
{
    if (mNodes.size() < mMaxNodes)
    {
        TrailNode node;
        node.pos = pos;
        node.life = mNodeLife;
        node.type = nodeType;
        mNodes.insert(0, node);
        return;
    }
    if (mNodes.empty()) return;
    mNodes[0].pos = pos;
    mNodes[0].type = nodeType;
}

void FxTrail::tick(U32 elapsedMs)
{
    if (mNodes.empty()) return;
    TrailNode &oldest = mNodes[mNodes.size() - 1];
    const S64 dt = elapsedMs;
    oldest.life = S32(std::max<S64>(S64(oldest.life) - dt, -1));
    // With 16 ms frames a life of 32 falls to 16, which stays, then to 0, which is below 16 and
    // drops the point.
    if (S64(oldest.life) < dt) mNodes.pop_back();
}

void FxTrail::render() const
{
    const S32 n = std::min(mNodes.size(), TrailVertexCapacity);
    if (n <= 0) return;
    F32 vertices[2 * TrailVertexCapacity], colors[4 * TrailVertexCapacity];
    for (S32 i = 0; i < n; i++)
    {
        vertices[2 * i] = mNodes[i].pos.x;
        vertices[2 * i + 1] = mNodes[i].pos.y;
        trailColor(mNodes[i].type, F32(i) / F32(mNodes.size()), &colors[4 * i]);
    }
    drawColorVertexArray(vertices, colors, n, GL_LINE_STRIP);
}

void FxTrail::renderTrails()
{
    for (const FxTrail *trail = gTrails; trail; trail = trail->mNext)
        trail->render();
}

S32 FxTrail::getTrailCount()
{
    S32 count = 0;
    for (const FxTrail *trail = gTrails; trail; trail = trail->mNext)
        count++;
    return count;
}

} // namespace Vyn
