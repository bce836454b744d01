// What the flag game types share: the points of the kill events, the level's
// flags, the scope rule for flags, and the article their messages use.
// Main thread only.
#pragma once

#include "game/gametypes/ScoringEvent.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{

class DatabaseObject;
class FlagItem;
class Game;
class GameConnection;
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

// The first flag the ship carries, or null.
FlagItem *carriedFlag(const Ship *ship);

// The two instruction lines of a game type.
TNL::Vector<std::string> instructionLines(const char *first, const char *second);

// "the" when the level holds exactly one flag, "a" otherwise.
const TNL::StringTableEntry &flagArticle(S32 flagCount);

} // namespace Vyn
