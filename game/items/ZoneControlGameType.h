// Zone control: a player carrying a flag captures every goal zone of
// another team (or none) he flies into; the team that lost it pays. When
// one team owns every zone it scores a touchdown: everybody is told, the
// zones turn neutral and the carrier's flags go home. The rules run on the
// server.
//
// Level line: "ZoneControlGameType [minutes [winning score]]". Main thread
// only.
#pragma once

#include "game/items/FlagGameType.h"
#include "game/items/FlagRules.h"

namespace Vyn
{

class GoalZone;
class Ship;

class ZoneControlGameType : public FlagGameType
{
    TNL_DECLARE_CLASS(ZoneControlGameType);

  public:
    static constexpr S32 GameTypeId = 8;
    static constexpr U32 GameStartHelpItem = 51;
    static constexpr U32 SoundFlagSnatch = 35;
    // Above this many zones captures are not announced.
    static constexpr S32 MaxAnnouncedZones = 50;
    static constexpr U32 ZoneControllerBadge = 8;
    // The badge needs more than these counts of players and zones, and a
    // winning score of at least this many times the zones.
    static constexpr S32 BadgeMinPlayersExclusive = 3;
    static constexpr S32 BadgeMinAuthenticatedExclusive = 1;
    static constexpr S32 BadgeMinZonesExclusive = 2;
    static constexpr S32 BadgeScorePerZone = 3;
    // Arrows to the zones of the teams not holding the flag are this faint;
    // a flashing zone of the holder shows this much darker when lit.
    static constexpr F32 OtherZoneArrowAlpha = 0.4f;
    static constexpr F32 FlashArrowShade = 0.7f;

    ZoneControlGameType() = default;

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "ZC"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    bool teamHasFlag(S32 team) const override { return gameTeamHasFlag(mGame, team); }
    void onFlagMounted(S32 team) override { markTeamHasFlag(*this, mGame, team); }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // Take the flag; inside a goal zone it captures that zone at once.
    void shipTouchFlag(Ship *ship, VtObject *flag) override;
    // Capture the zone with a carried flag; a touchdown when the team owns
    // them all (server).
    void shipTouchZone(Ship *ship, VtObject *zone) override;
    // The base drop; then a drop that is not silent is announced.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    // The base announcement; then the zone-controller badge's decision.
    void announceWinner() override;
    // Client: the zones stop flashing and glow.
    void onTouchdown(S32 team) override;
    // The base overlay; then with flags aboard arrows to the zones to take,
    // else to the flags that may be taken or their carriers, and while one
    // team holds the flag to the zones.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;

    // The player who captured every zone of every touchdown so far, while
    // in the game; null before the first touchdown or once two differ.
    ClientInfo *getOnlyCapturer() const;
    bool isOneCapturerOnly() const { return mOneCapturerOnly; }
    // The player who earns the zone-controller badge at this game over, or
    // null; the game over awards it (awardBadge).
    ClientInfo *getZoneControllerWinner() const;

  private:
    // The team holding a flag, NoFlagHolder when none, SeveralFlagHolders
    // when more than one do.
    S32 findFlagHolder() const;
    void renderZoneArrows(const Ship &ship, S32 canvasWidth, S32 canvasHeight) const;
    void captureZone(GoalZone *zone, Ship *ship, ClientInfo *player, S32 zoneCount);
    void scoreTouchdown(Ship *ship);

    bool mOneCapturerOnly = true;
    bool mCapturerChosen = false;
    // Weak: a player who left is no controller.
    TNL::SafePtr<ClientInfo> mOnlyCapturer;
};

} // namespace Vyn
