// An area of higher inertia: a ship whose position lies inside changes its
// velocity only slipFactor times as fast (Game::getSlipFactor). Every client
// holds every slip zone, so its prediction slides as the server does. Never
// blocks anything and carries no team.
//
// Level line: "SlipZone [factor] x1 y1 x2 y2 x3 y3 ...": words are skipped,
// and the factor is there exactly when the count of numbers is odd. Main
// thread only.
#pragma once

#include "game/objects/PolygonObject.h"
#include "game/objects/SlipZoneFace.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class SlipZone : public PolygonObject, public SlipZoneFace
{
    TNL_DECLARE_CLASS(SlipZone);

  public:
    static constexpr F32 DefaultSlipFactor = 0.1f;
    static constexpr S32 MinPolygonWords = 6;
    static constexpr S32 FactorDecimals = 3;

    // Team 0, ghostable, type SlipZone, factor 0.1.
    SlipZone();
    SlipZone *clone() const override { return new SlipZone(*this); }

    F32 getSlipFactor() const override { return mSlipFactor; }
    void setSlipFactor(F32 factor) { mSlipFactor = factor; }

    const Vector<Point> *getCollisionPoly() const override { return getOutline(); }
    void onAddedToGame(ObjectHost *game) override;
    S32 getRenderSortValue() const override { return -1; }
    bool collide(VtObject *other) override { return false; }

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    // The geometry and the factor, in full whatever the mask.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    using PolygonObject::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    const char *getOnScreenName() const override { return "Inertia"; }
    const char *getPrettyNamePlural() const override { return "Inertia zones"; }
    const char *getOnDockName() const override { return "Inertia"; }
    const char *getEditorHelpString() const override { return "Areas of higher than normal inertia."; }

  protected:
    SlipZone(const SlipZone &other) = default;

  private:
    F32 mSlipFactor = DefaultSlipFactor;
};

} // namespace Vyn
