// Constants every subsystem shares.
#pragma once

namespace Vyn
{

// Two modules, then three weapons; a new player's loadout.
inline constexpr const char *DefaultLoadout = "Turbo, Shield, Phaser, Mine, Burst";

} // namespace Vyn
