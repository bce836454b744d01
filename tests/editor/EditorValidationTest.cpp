// The level's problem list: spawns for every team, the Core and flag cases,
// and objects that belong to other game types.
#include "tests/editor/EditorFixture.h"

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// One level text and the exact problem lists it must give. An empty list is a claim too: no error,
// or no warning, may appear.
struct ValidationCase
{
    const char *title;
    std::string level;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Brings its own game type and no spawn point, so that each case decides which of the three teams
// are covered.
constexpr const char *ThreeTeams = "GameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nTeam Green 0 1 0\n";
// Has no game type line, because each case puts its own in front. Both teams have a spawn, which
// keeps the spawn error out of cases about other problems.
constexpr const char *TwoTeams = "Team Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 10 0\n";

TEST(EditorValidation, ListsTheLevelsProblems)
{
    const std::string three = ThreeTeams;
    // Level lines count teams from 0 and messages from 1: with "Spawn 0 0 0" alone, the first team
    // is covered and the error names teams 2 and 3. Two flags in a game without flags must still
    // give a single warning.
    const std::vector<ValidationCase> cases = {
        {"no spawn", "GameType 10 8\nTeam Blue 0 0 1\n", {"ERROR: Need spawn point for team 1"}, {}},
        {"spawns for team 1 of three",
         (three + "Spawn 0 0 0\n"),
         {"ERROR: Need spawn point for teams 2, 3"},
         {}},
        {"a neutral spawn covers every team", (three + "Spawn -1 0 0\n"), {}, {}},
        {"a generator script may make the spawns", (three + "Script gen.lua\n"), {}, {}},
        {"every team has a spawn", (three + "Spawn 0 0 0\nSpawn 1 0 0\nSpawn 2 0 0\n"), {}, {}},
        {"Core for team 2 only",
         (std::string("CoreGameType 10\n") + TwoTeams + "CoreItem 1 10 50 50\n"),
         {"ERROR: Need Core for team 1"},
         {}},
        {"Cores for both",
         (std::string("CoreGameType 10\n") + TwoTeams + "CoreItem 0 10 0 0\nCoreItem 1 10 50 50\n"),
         {},
         {}},
        {"flags without a flag game, once",
         (std::string("GameType 10 8\n") + TwoTeams + "FlagItem 0 0 0\nFlagItem 1 50 50\n"),
         {},
         {"WARNING: This game type does not use flags."}},
        {"team flag spawn without team flags",
         (std::string("CTFGameType 10 8\n") + TwoTeams + "FlagItem -1 0 0\nFlagSpawn 0 10 20\n"),
         {},
         {"WARNING: Found team flag spawns but no team flags."}},
        {"Nexus game without a Nexus",
         std::string("NexusGameType 10 1 15 100\n") + TwoTeams,
         {"ERROR: Nexus game must have a Nexus."},
         {}},
        {"Nexus outside a Nexus game",
         std::string("GameType 10 8\n") + TwoTeams + "NexusZone -100 -100 100 -100 100 100 -100 100\n",
         {},
         {"WARNING: Nexus object can only be used in Nexus game."}},
        {"soccer ball outside soccer",
         (std::string("GameType 10 8\n") + TwoTeams + "SoccerBallItem 0 0\n"),
         {},
         {"WARNING: Soccer ball can only be used in soccer game."}},
        {"soccer ball in soccer",
         (std::string("SoccerGameType 10 8\n") + TwoTeams + "SoccerBallItem 0 0\n"),
         {},
         {}},
    };
    for (const ValidationCase &entry : cases)
    {
        SCOPED_TRACE(entry.title);
        // Each case gets an editor of its own, so no problem found in one level can carry over
        // into the next.
        EditorFixture editor(entry.level.c_str());
        ASSERT_TRUE(editor.fileRead);
        // Whole lists are compared, so an additional message or a different order fails just as a
        // missing one does.
        EXPECT_EQ(editor.model.getLevelErrors(), entry.errors);
        EXPECT_EQ(editor.model.getLevelWarnings(), entry.warnings);
    }
}

} // namespace
