// The base of the team-only flag game types: flags are items of interest,
// seen by the rule of markFlagsInScope. Not a game type of its own.
// Main thread only.
#pragma once

#include "game/gametypes/GameType.h"

namespace Vyn
{

class FlagGameType : public GameType
{
  public:
    bool isTeamGame() const override { return true; }
    bool canBeTeamGame() const override { return true; }
    bool canBeIndividualGame() const override { return false; }
    bool isFlagGame() const override { return true; }

    // Server: each flag's visibility to the teams is worked out every tick.
    void addFlag(VtObject *flag) override;
    // The base query; then flags at home or in a zone, and flags carried by
    // the player's team with their carriers.
    void performScopeQuery(VtObject *controlObject, ClientInfo *player) override;
};

} // namespace Vyn
