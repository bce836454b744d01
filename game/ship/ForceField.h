// The beam of a force-field projector: a rectangle FieldWidth wide from its
// start (in front of the projector) to the first wall, made and deleted by
// the projector on the server and ghosted to clients. While up it stops
// ships of other teams and most other objects; a ship of its own team
// passes, and on the server opens it for at least OpenMs, after which it
// closes once nothing lies across it, checked every RecheckMs.
//
// Also the beam's geometry, shared with the deploy check. Units: level units
// and ms. Main thread only.
#pragma once

#include "core/SharedConstants.h"
#include "core/Timer.h"
#include "game/objects/VtObject.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

// A beam runs at most this far (level units).
constexpr F32 ForceFieldMaxLength = 2500;
constexpr F32 ForceFieldWidth = 5;
// The beam starts this far in front of its projector's mount point.
constexpr F32 ForceFieldStartOffset = 15;

// mountPoint + normal * ForceFieldStartOffset * scale.
Point getForceFieldStartPoint(const Point &mountPoint, const Point &normal, F32 scale);
// The beam rectangle: corners start + p, end + p, end - p, start - p, with p
// across the beam of half the width times scale. Corners 0-1 and 2-3 are the
// long sides.
Vector<Point> getForceFieldGeometry(const Point &start, const Point &end, F32 scale);
// Where a beam from start along the normal ends: at the nearer wall met by
// either long side, else ForceFieldMaxLength out (false). hitObject is the
// wall it ends on, or null.
bool findForceFieldEnd(GridDatabase *database, const Point &start, const Point &normal, Point &end,
                       DatabaseObject *&hitObject);

class ForceField : public VtObject
{
    TNL_DECLARE_CLASS(ForceField);

  public:
    static constexpr U32 GeometryMask = TNL::BIT(2);
    static constexpr U32 StatusMask = TNL::BIT(3);
    static constexpr U32 OpenMs = 250;
    static constexpr U32 RecheckMs = 10;
    // The extent reaches this far beyond both ends.
    static constexpr F32 ExtentMargin = 5;

    static constexpr U32 SfxUp = 41;
    static constexpr U32 SfxDown = 42;

    // The class registry's (a client's ghost): neutral, both ends (0, 0).
    ForceField();
    ForceField(S32 team, const Point &start, const Point &end);

    const Point &getStart() const { return mStart; }
    const Point &getEnd() const { return mEnd; }
    bool isFieldUp() const { return mFieldUp; }
    const Timer &getDownTimer() const { return mDownTimer; }

    // Whether the field stops other; a friendly ship opens it on the server.
    bool collide(VtObject *other) override;
    // Server: closes again once the open time ran out and nothing blocks.
    void idle(IdlePath path) override;

    const Vector<Point> *getOutline() const override { return &mOutline; }
    const Vector<Point> *getCollisionPoly() const override { return &mOutline; }
    bool canAddToEditor() const override { return false; }
    S32 getRenderSortValue() const override { return 0; }
    using VtObject::render;
    void render() override;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

  private:
    void setEnds(const Point &start, const Point &end);

    Point mStart;
    Point mEnd;
    Vector<Point> mOutline;
    Timer mDownTimer;
    bool mFieldUp = true;
};

} // namespace Vyn
