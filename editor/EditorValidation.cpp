// The level's problems as the editor lists them above the level.
#include "editor/EditorModel.h"

#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"

namespace Vyn
{

namespace
{
// "team 2" or "teams 2, 3": the teams whose flag is not set, from 1.
std::string missingTeamList(const std::vector<bool> &has)
{
    // Index 0 is team 1, so {true, false, false} gives "teams 2, 3". Callers ask anyMissing first,
    // because with nothing missing the result would be just "teams ".
    std::vector<std::string> numbers;
    for (size_t i = 0; i < has.size(); i++)
        if (!has[i]) numbers.push_back(std::to_string(i + 1));
    std::string list = numbers.size() == 1 ? "team " : "teams ";
    for (size_t i = 0; i < numbers.size(); i++)
        list += (i ? ", " : "") + numbers[i];
    return list;
}

// An empty list, from a game without teams, counts as nothing missing.
bool anyMissing(const std::vector<bool> &has)
{
    for (bool flag : has)
        if (!flag) return true;
    return false;
}

// Sets the flag of each team that owns an object of the type.
void markTeamsOwning(const GridDatabase &level, U8 typeNumber, std::vector<bool> &has, bool *neutral)
{
    Vector<DatabaseObject *> found;
    level.findObjects(typeNumber, found);
    for (DatabaseObject *object : found)
    {
        const S32 team = static_cast<VtObject *>(object)->getTeam();
        // Team -1 is neutral and is reported only to a caller that passes a pointer. The range
        // test below keeps negative teams and teams beyond the count from indexing the flags.
        if (team == -1 && neutral) *neutral = true;
        if (team >= 0 && team < S32(has.size())) has[team] = true;
    }
}

// Neutral objects do not count, as their team is below 0.
bool anyTeamObject(const GridDatabase &level, U8 typeNumber)
{
    Vector<DatabaseObject *> found;
    level.findObjects(typeNumber, found);
    for (DatabaseObject *object : found)
        if (static_cast<VtObject *>(object)->getTeam() >= 0) return true;
    return false;
}
} // namespace

// Both lists are rebuilt from nothing, so repeated checks do not pile up old entries.
void EditorModel::validateLevel()
{
    levelErrors.clear();
    levelWarnings.clear();
    const GridDatabase &level = *levelDatabase;
    std::vector<bool> has(game.getTeamCount(), false);
    bool neutralSpawn = false;
    markTeamsOwning(level, TypeNumber::ShipSpawn, has, &neutralSpawn);

    auto *gameType = dynamic_cast<GameType *>(game.getGameType<GameTypeFace>());
    // Without a full GameType the pointer is null and the id 0, so the flag and script checks test
    // the pointer before using it.
    const S32 gameTypeId = gameType ? gameType->getGameTypeId() : 0;
    const bool hasNexus = level.hasObjectOfType(TypeNumber::Nexus);

    if (level.hasObjectOfType(TypeNumber::SoccerBallItem) && gameTypeId != EditorModel::SoccerGameTypeId)
        levelWarnings.push_back("WARNING: Soccer ball can only be used in soccer game.");
    if (!hasNexus && gameTypeId == EditorModel::NexusGameTypeId)
        levelErrors.push_back("ERROR: Nexus game must have a Nexus.");
    if (hasNexus && gameTypeId != EditorModel::NexusGameTypeId)
        levelWarnings.push_back("WARNING: Nexus object can only be used in Nexus game.");
    if (level.hasObjectOfType(TypeNumber::Flag) && !(gameType && gameType->isFlagGame()))
        levelWarnings.push_back("WARNING: This game type does not use flags.");
    // Neutral flags do not satisfy this: a team's flag spawn beside neutral flags alone still
    // warns.
    if (anyTeamObject(level, TypeNumber::FlagSpawn) && !anyTeamObject(level, TypeNumber::Flag))
        levelWarnings.push_back("WARNING: Found team flag spawns but no team flags.");

    const bool hasScript = gameType && !gameType->getScriptName().empty();
    // One neutral spawn or a level script lifts the demand for a spawn per team. Otherwise, three
    // teams with a spawn for team 1 alone report teams 2 and 3.
    if (!hasScript && !neutralSpawn && anyMissing(has))
        levelErrors.push_back("ERROR: Need spawn point for " + missingTeamList(has));

    if (gameTypeId == EditorModel::CoreGameTypeId)
    {
        // The flags still hold the spawn results; unless wiped, a team with a spawn but no Core
        // would pass. Neither a script nor a neutral Core excuses a team here.
        has.assign(has.size(), false);
        markTeamsOwning(level, TypeNumber::Core, has, nullptr);
        if (anyMissing(has)) levelErrors.push_back("ERROR: Need Core for " + missingTeamList(has));
    }
}

} // namespace Vyn
