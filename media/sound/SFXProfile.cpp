/*
 * Holds two constant tables that say how each sound effect is played, and hands out their rows.
 * The modern table is written out in full; the classic one is copied from it at compile time with
 * a few rows replaced, so both have the same length and the same id order. Callers pick a table
 * with getSFXProfiles and look ids up in it with findSFXProfile, which turns away ids out of
 * range.
 */
#include "media/sound/SFXProfile.h"

#include <array>

namespace Vyn
{

namespace
{

constexpr bool Relative = true;
constexpr bool Positional = false;
constexpr bool Loop = true;
constexpr bool Once = false;

using ProfileTable = std::array<SFXProfile, SFXProfileCount>;

constexpr ProfileTable ModernProfiles = {{
    {"phaser.wav", Relative, 1.0f, Once, 0, 0},
    {"phaser.wav", Positional, 0.45f, Once, 150, 600},
    {"player_joined.wav", Relative, 0.8f, Once, 150, 600},
    {"player_left.wav", Relative, 0.8f, Once, 150, 600},
    {"phaser.wav", Positional, 0.45f, Once, 150, 600},
    {"tink.wav", Positional, 0.9f, Once, 150, 600},
    {"bounce.wav", Positional, 0.45f, Once, 150, 600},
    {"bounce_impact.wav", Positional, 0.7f, Once, 150, 600},
    {"triple.wav", Positional, 0.45f, Once, 150, 600},
    {"triple_impact.wav", Positional, 0.7f, Once, 150, 600},
    {"turret.wav", Positional, 0.45f, Once, 150, 600},
    {"turret_impact.wav", Positional, 0.7f, Once, 150, 600},
    {"grenade.wav", Positional, 0.9f, Once, 300, 600},
    {"mine_deploy.wav", Positional, 0.4f, Once, 150, 600},
    {"mine_arm.wav", Positional, 0.7f, Once, 400, 600},
    {"mine_explode.wav", Positional, 0.8f, Once, 300, 800},
    {"spybug_deploy.wav", Positional, 0.4f, Once, 150, 600},
    {"spybug_explode.wav", Positional, 0.8f, Once, 300, 800},
    {"asteroid_explode_small.wav", Positional, 0.8f, Once, 150, 800},
    {"asteroid_explode_medium.wav", Positional, 0.8f, Once, 150, 800},
    {"asteroid_explode_large.wav", Positional, 0.8f, Once, 150, 800},
    {"ship_explode.wav", Positional, 1.0f, Once, 300, 1000},
    {"ship_heal.wav", Positional, 1.0f, Once, 300, 1000},
    {"ship_turbo.wav", Positional, 0.15f, Loop, 150, 500},
    {"ship_hit.wav", Positional, 1.0f, Once, 150, 600},
    {"bounce_wall.wav", Positional, 0.7f, Once, 150, 600},
    {"bounce_obj.wav", Positional, 0.7f, Once, 150, 600},
    {"bounce_shield.wav", Positional, 0.7f, Once, 150, 600},
    {"ship_shield.wav", Positional, 0.15f, Loop, 150, 500},
    {"ship_sensor.wav", Positional, 0.15f, Loop, 150, 500},
    {"ship_repair.wav", Positional, 0.15f, Loop, 150, 500},
    {"ship_cloak.wav", Positional, 0.35f, Loop, 150, 500},
    {"flag_capture.wav", Relative, 0.45f, Once, 0, 0},
    {"flag_drop.wav", Relative, 0.45f, Once, 0, 0},
    {"flag_return.wav", Relative, 0.45f, Once, 0, 0},
    {"flag_snatch.wav", Relative, 0.45f, Once, 0, 0},
    {"teleport_in.wav", Positional, 1.0f, Once, 200, 500},
    {"teleport_out.wav", Positional, 1.0f, Once, 200, 500},
    {"teleport_explode.wav", Positional, 6.0f, Once, 200, 500},
    {"gofast.wav", Positional, 1.0f, Once, 200, 500},
    {"gofast.wav", Relative, 1.0f, Once, 200, 500},
    {"forcefield_up.wav", Positional, 0.7f, Once, 150, 600},
    {"forcefield_down.wav", Positional, 0.7f, Once, 150, 600},
    {"boop.wav", Relative, 0.4f, Once, 150, 600},
    {"comm_up.wav", Relative, 0.4f, Once, 150, 600},
    {"comm_down.wav", Relative, 0.4f, Once, 150, 600},
    {"boop.wav", Relative, 0.25f, Once, 150, 600},
    {"core_heartbeat.wav", Positional, 1.0f, Once, 150, 1000},
    {"core_explode.wav", Positional, 1.0f, Once, 300, 1000},
    {"core_panel_explode.wav", Positional, 2.0f, Once, 300, 1000},
    {"seeker_fire.wav", Relative, 1.0f, Once, 150, 600},
    {"achievement_earned.wav", Relative, 1.0f, Once, 0, 0},
}};

// The classic set differs in the weapon impact and the asteroid explosions.
constexpr ProfileTable makeClassicProfiles()
{
    // Starting from a copy means that a change to a modern row also reaches the classic set,
    // except for the four rows replaced below.
    ProfileTable table = ModernProfiles;
    table[SFXPhaserImpact] = {"phaser_impact.wav", Positional, 0.7f, Once, 150, 600};
    // The three sizes share one file here, but each id keeps a row of its own.
    for (U32 id : {SFXAsteroidSmallExplode, SFXAsteroidMediumExplode, SFXAsteroidLargeExplode})
        table[id] = {"asteroid_explode.wav", Positional, 0.8f, Once, 150, 800};
    return table;
}

constexpr ProfileTable ClassicProfiles = makeClassicProfiles();

} // namespace

// Points to the first row of a constant table, so the result stays valid for the whole run and is
// not freed.
const SFXProfile *getSFXProfiles(bool modernSet)
{
    return modernSet ? ModernProfiles.data() : ClassicProfiles.data();
}

// Id 51 gives the last row and 52 gives null; a negative number converted to U32 becomes huge and
// gives null too.
const SFXProfile *findSFXProfile(const SFXProfile *profiles, U32 id)
{
    return id < SFXProfileCount ? &profiles[id] : nullptr;
}

} // namespace Vyn
