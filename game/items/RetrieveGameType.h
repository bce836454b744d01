// Retrieve: players carry flags (neutral ones and their team's) into their
// team's goal zones, one flag a zone, and may steal flags out of enemy
// zones. When every flag a team may hold sits in its zones, the team has
// retrieved them all: everybody is told with a touchdown and those flags go
// home. The rules run on the server.
//
// Level line: "RetrieveGameType [minutes [winning score]]". Main thread only.
#pragma once

#include "game/items/FlagGameType.h"

namespace Vyn
{

class FlagItem;
class GoalZone;

class RetrieveGameType : public FlagGameType
{
    TNL_DECLARE_CLASS(RetrieveGameType);

  public:
    static constexpr S32 GameTypeId = 6;
    static constexpr U32 GameStartHelpItem = 49;
    static constexpr U32 SoundFlagSnatch = 35;

    RetrieveGameType() = default;

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "Ret"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // Take a flag, or steal it out of an enemy zone (server).
    void shipTouchFlag(Ship *ship, VtObject *flag) override;
    // Place the carried flag in an empty zone of the ship's team; then the
    // all-retrieved test (server).
    void shipTouchZone(Ship *ship, VtObject *zone) override;
    // The base drop; then a drop that is not silent is announced.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    // Client: the scoring team's zones glow.
    void onTouchdown(S32 team) override { startTouchdownGlow(team); }
    // The base overlay; then the arrows to flags, carriers and free zones,
    // of loose flags only the local team's and the neutral ones.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;

  private:
    // The team's own and the neutral flags all sit in its zones.
    bool hasRetrievedAll(S32 team) const;
    void scoreTouchdown(Ship *ship);
};

} // namespace Vyn
