// The game types as the help screen lists them: display name, whether the
// type is played in teams, and a description, in type-id order.
#pragma once

#include "game/GameTypeFace.h"

#include <array>

namespace Vyn
{

// Each row holds bare pointers to string literals, so the table can be a compile-time constant and
// nothing has to copy or free its texts. Vanmatch is marked as not team based although its text
// mentions a team variant.
struct GameTypeDescription
{
    const char *name;
    bool teamBased;
    const char *description;
};

// The index is the type id, so rows must keep the order of the name tables in GameTypeFace.cpp:
// row 3, Capture the Flag, is id 3, CTFGameType. A surplus row does not compile, but a missing one
// does and leaves the last row with null texts.
inline constexpr std::array<GameTypeDescription, GameTypeCount> gameTypeDescriptions = {{
    {"Vanmatch", false,
     "Simple combat game -- kill as many players as you can.  Also has a team variant where you can work together "
     "to rack up kills."},
    {"Nexus", false,
     "Kill other players and grab their flags.  Bring them to the Nexus when it is open to score.  Points grow "
     "geometricaly, so one big score is worth more than two smaller ones."},
    {"Rabbit", false,
     "Grab the flag and hold on to it as long as you can.  Get the flag by killing the player who has it can getting "
     "it before other players do."},
    {"Capture the Flag", true,
     "Capture the enemy flag and touch it to your own flag to score.  You can also recapture a stolen flag by flying "
     "over it."},
    {"Core", true, "Win by killing all the enemy cores before they kill yours."},
    {"Hold the Flag", true,
     "Capture enemy flags and return them to your goals; the longer you hold them there, the more points you'll rack "
     "up."},
    {"Retrieve", true,
     "Capture enemy flags and return them to your capture zone.  When all your zones are full, your points are "
     "locked in."},
    {"Soccer", true, "Push or shoot the ball into an enemy goal zone."},
    {"Zone Control", true,
     "Control zones by flying through them with the flag.  Capture all the zones to lock in your points."},
}};

} // namespace Vyn
