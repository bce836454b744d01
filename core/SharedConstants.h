// Constants every subsystem shares.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

// Team indexes that name no team of the list.
constexpr TNL::S32 NeutralTeamIndex = -1;
constexpr TNL::S32 HostileTeamIndex = -2;
constexpr TNL::S32 NoTeamIndex = -3; // a player not yet placed on a team

// The product and release names the window title and the menus show.
inline constexpr const char *ProductName = "Vantrel";
inline constexpr const char *ReleaseVersionString = "019";

// Two modules, then three weapons; a new player's loadout.
inline constexpr const char *DefaultLoadout = "Turbo, Shield, Phaser, Mine, Burst";

} // namespace Vyn
