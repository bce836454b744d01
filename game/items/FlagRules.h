// What the flag game types share: the points of the kill events, the level's
// flags, the scope rule for flags, and the article their messages use.
// Main thread only.
#pragma once

#include "game/gametypes/ScoringEvent.h"
#include "game/objects/MountableItem.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{

class ClientInfo;
class DatabaseObject;
class FlagItem;
class Game;
class GameConnection;
class GameType;
class GoalZone;
class MountableItem;
class MoveObject;
class Ship;
class VtObject;

// Kills score for the player only, 1 for an enemy ship or turret and -1
// for a death of one's own making; NotApplicablePoints for other events.
S32 flagGameKillPoints(ScoringGroup group, ScoringEvent event);

// The flags in the game's object database (empty without a game).
const TNL::Vector<DatabaseObject *> &flagsOf(const Game *game);
FlagItem *asFlag(DatabaseObject *object);

// Flags at home or in a zone are seen by everyone; a carried or loose flag
// with its carrier only by the carrier's team.
void markFlagsInScope(const Game *game, GameConnection *connection, const VtObject *controlObject);

// The goal zones in the game's object database.
TNL::Vector<GoalZone *> goalZonesOf(const Game *game);

// The first flag the ship carries, or null.
FlagItem *carriedFlag(const Ship *ship);

// Which loose flags the arrows of a flags-to-goals game point to.
enum class LooseFlagArrows
{
    AllInNeutralColor,       // every one, in the neutral team's colour
    OwnOrNeutralInTeamColor, // the local team's and the neutral ones, in their team's colour
};

// Client: the objective arrows of the games that bring flags to goal zones.
// With a flag aboard, the local ship is shown its team's free goal zones;
// carried flags lead to their carriers (but the local ship); a flag lying
// in another team's zone shows in the zone's colour; loose flags as said,
// and only while the local ship carries none. Nothing without a local ship.
void renderFlagToGoalArrows(const GameType &type, const Game *game, S32 canvasWidth, S32 canvasHeight,
                            LooseFlagArrows loose);

// The two instruction lines of a game type.
TNL::Vector<std::string> instructionLines(const char *first, const char *second);

// "the" when the level holds exactly one flag, "a" otherwise.
const TNL::StringTableEntry &flagArticle(S32 flagCount);

// Points per minute as ms per point and back; a rate below 1 has no
// interval (0 stands for none), an interval of 0 reads as rate 0.
S32 pointEarnIntervalOf(S32 pointsPerMinute);
S32 pointEarnRateOf(S32 intervalMs);

// The player whose drop of the item is announced: a flag leaving a
// player's ship other than silently; null otherwise.
ClientInfo *announcedDropper(MoveObject *ship, MountableItem *item, DismountReason reason);

// Flag possession as the game keeps it (false without a game).
bool gameTeamHasFlag(const Game *game, S32 team);
// Server: the team now holds a flag; the clients learn it.
void markTeamHasFlag(GameType &type, Game *game, S32 team);

} // namespace Vyn
