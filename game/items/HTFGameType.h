// Hold the flag: a player carries a flag (neutral or his team's) into one of
// his team's empty goal zones, where it stays; every zone that holds a flag
// earns its team a point each point-earn interval. Enemies may steal a flag
// out of a zone and carry it to their own. The rules run on the server.
//
// Level line: "HTFGameType minutes winning-score [points per minute]" (12
// per minute without the third word). Main thread only.
#pragma once

#include "game/items/FlagGameType.h"

namespace Vyn
{

class FlagItem;
class GoalZone;

class HTFGameType : public FlagGameType
{
    TNL_DECLARE_CLASS(HTFGameType);

  public:
    static constexpr S32 GameTypeId = 5;
    static constexpr U32 GameStartHelpItem = 45;
    static constexpr S32 DefaultPointEarnRate = 12;          // points per minute
    static constexpr S32 DefaultPointEarnIntervalMs = 5000;  // the same rate as ms per point
    static constexpr S32 MinLevelArgs = 2;
    static constexpr S32 MaxEditorPointEarnRate = 1000; // points per minute, in the editor
    static constexpr U32 SoundFlagSnatch = 35;

    HTFGameType() = default;

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "HTF"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // The base arguments, then the rate. Fewer than two words, a base
    // refusal or a rate below 1 (which has no interval) is refused; a bad
    // rate keeps the one before.
    bool processArguments(S32 argc, const char **argv, Game *game) override;
    // The base line, then the rate.
    std::string toLevelCode() const override;
    // The editor's level parameters: the base keys with "Point Earn Rate" two places after "Win Score".
    TNL::Vector<std::string> getParameterMenuKeys() const override;
    std::optional<MenuItemDesc> getParameterMenuItem(const std::string &key) const override;
    bool saveParameterMenuItem(const MenuItemValue &item, const std::string &key) override;
    // Points per minute <-> ms per point.
    void setPointEarnRate(S32 pointsPerMinute);
    S32 getPointEarnRate() const;
    S32 getPointEarnInterval() const { return mPointEarnInterval; }

    // Server: the zones' clocks score.
    void idle(IdlePath path, U32 timeDelta) override;
    // Take a flag, or steal it out of an enemy zone (server).
    void shipTouchFlag(Ship *ship, VtObject *flag) override;
    // Place the carried flag in an empty zone of the ship's team (server).
    void shipTouchZone(Ship *ship, VtObject *zone) override;
    // The base drop; then a drop that is not silent is announced.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    // The base overlay; then the arrows to flags, carriers and free zones,
    // loose flags in the neutral colour.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;

  private:
    void placeFlag(FlagItem *flag, GoalZone *zone, Ship *ship, ClientInfo *player);

    S32 mPointEarnInterval = DefaultPointEarnIntervalMs;
};

} // namespace Vyn
