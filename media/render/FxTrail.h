// An engine or smoke trail: the recent positions of a ship's hull point or
// of a seeker, newest first, drawn as one fading line strip. Each owner
// adds a point every frame and ages the trail by the frame's time; only the
// oldest point ages, so a trail that is full moves its newest point along
// until its oldest one runs out.
//
// Every live trail is on one process-wide list (newest first), which
// renderTrails draws; a trail joins it when made and leaves it when
// destroyed. Main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

using namespace TNL;

// Ships and seekers: 32 ms a point, at most 15 points.
constexpr S32 TrailNodeLifeMs = 32;
constexpr S32 TrailMaxNodes = 15;
// Points drawn of one trail at most.
constexpr S32 TrailVertexCapacity = 32;

// How a trail point looks: bright blue-white, invisible (cloaked), yellow
// (turbo) and grey smoke.
enum TrailNodeType : S32
{
    TrailNormal = 0,
    TrailCloaked = 1,
    TrailTurbo = 2,
    TrailSmoke = 3,
};

struct TrailNode
{
    Point pos;
    S32 life = 0; // ms
    S32 type = TrailNormal;
};

class FxTrail
{
  public:
    explicit FxTrail(S32 nodeLifeMs = TrailNodeLifeMs, S32 maxNodes = TrailMaxNodes);
    // A copy is a trail of its own on the list.
    FxTrail(const FxTrail &other);
    FxTrail &operator=(const FxTrail &other);
    virtual ~FxTrail();

    // A new newest point; once full, the newest point moves instead.
    void update(const Point &pos, S32 nodeType);
    // The oldest point ages; it goes once less than a frame of it is left.
    void tick(U32 elapsedMs);
    // Drops every point (the owner jumped).
    void reset() { mNodes.clear(); }

    const Vector<TrailNode> &getNodes() const { return mNodes; }
    void render() const;

    // Every live trail.
    static void renderTrails();
    static S32 getTrailCount();

  private:
    void link();
    void unlink();

    Vector<TrailNode> mNodes; // newest first
    S32 mNodeLife;
    S32 mMaxNodes;
    FxTrail *mNext = nullptr;
    FxTrail *mPrevious = nullptr;
};

} // namespace Vyn
