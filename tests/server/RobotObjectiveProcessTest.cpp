// The default robot plays each game type's objective on the real dedicated
// server: a sample level with three default robots on each of its teams (six
// on a level of one team), one idle test client on plain loopback so that
// the server does not suspend, and the game's own scoring as the client's
// scoreboard shows it: a team's score moves from where it started (a
// capture, a flag held in a zone, a zone captured, a goal, a core
// destroyed, a Nexus delivery), or in a game without teams a player's score
// rises (the rabbit's points). Kills score no team points in these game
// types, so a fight alone never passes.
//
// Bounds: the server start and the join as the fixture bounds them; each
// game waits for its first objective event at most its case's limit, a few
// times what the robot benchmark measures for it.
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "tests/config/CaseTitles.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

struct ObjectiveCase
{
    const char *title;
    const char *level;
    // Replaces the level's game-type line when not empty.
    const char *gameTypeLine;
    U32 limitMs;
};

const ObjectiveCase ObjectiveCases[] = {
    {"capture the flag", "flag_run.level", "", 120000},
    {"hold the flag", "hold_fort.level", "", 90000},
    {"retrieve", "salvage.level", "", 90000},
    {"zone control", "three_posts.level", "", 90000},
    {"rabbit", "carrot_chase.level", "", 90000},
    {"soccer", "pitch.level", "", 240000},
    {"core", "core_clash.level", "", 180000},
    // The Nexus opens after 15 s instead of a minute.
    {"Nexus", "flag_market.level", "NexusGameType 10 0.25 15 100", 120000},
};

void PrintTo(const ObjectiveCase &c, std::ostream *out)
{
    *out << c.title;
}

// The sample level with the robots' lines; empty when it cannot be read.
std::string sampleLevel(const ObjectiveCase &c)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    std::ifstream file(std::string(resources ? resources : "") + "/levels/" + c.level);
    if (!file) return "";
    std::string text, line;
    bool oneTeam = true, seenTeam = false;
    // The game-type line follows the format line.
    for (int index = 0; std::getline(file, line); index++)
    {
        if (index == 1 && *c.gameTypeLine) line = c.gameTypeLine;
        if (line.rfind("Team ", 0) == 0)
        {
            oneTeam = !seenTeam;
            seenTeam = true;
        }
        text += line + "\n";
    }
    for (int i = 0; i < 6; i++)
        text += "Robot " + std::to_string(oneTeam ? 0 : i % 2) + " s_bot.bot\n";
    return text;
}

class RobotObjectiveProcessTest : public ServerProcess, public ::testing::WithParamInterface<ObjectiveCase>
{
  protected:
    // The team scores in a team game, else the players' scores.
    static std::vector<S32> scores(TestClient &client)
    {
        std::vector<S32> result;
        if (client.getTeamCount() > 1)
            for (S32 i = 0; i < client.getTeamCount(); i++)
                result.push_back(static_cast<Team *>(client.getTeam(i))->getScore());
        else
            for (const RefPtr<ClientInfo> &player : client.getClientInfos())
                result.push_back(player->getScore());
        return result;
    }

    static bool scored(const std::vector<S32> &before, const std::vector<S32> &now, bool teams)
    {
        for (size_t i = 0; i < std::min(before.size(), now.size()); i++)
            if (teams ? now[i] != before[i] : now[i] > before[i]) return true;
        return false;
    }
};

TEST_P(RobotObjectiveProcessTest, TheDefaultRobotsScoreTheObjective)
{
    const ObjectiveCase &c = GetParam();
    mClientSettings = std::make_shared<GameSettings>(); // a plain loopback link
    const std::string level = sampleLevel(c);
    ASSERT_FALSE(level.empty()) << "no sample level " << c.level;
    startServer(level, {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", VANTREL_RESOURCE_ROBOTS_DIR});
    TestClient &watcher = join("Watcher");
    // It only turns on the spot: a player who never moved is sent away at
    // game over, perhaps before the score that ended it arrives.
    watcher.moveScript = [](U32 index) {
        Move move;
        move.set(0, 0, F32(index % 100) * 0.01f);
        return move;
    };
    ASSERT_TRUE(pump(JoinLimitMs, [&] { return watcher.getClientInfos().size() == 7; }))
        << watcher.getClientInfos().size() << " players";

    const bool teams = watcher.getTeamCount() > 1;
    const std::vector<S32> start = scores(watcher);
    EXPECT_TRUE(pump(c.limitMs, [&] { return scored(start, scores(watcher), teams); }))
        << "no objective event in " << c.limitMs / 1000 << " s; scores " << testing::PrintToString(start) << " to "
        << testing::PrintToString(scores(watcher));

    const std::string log = fileText("app/Vantrel/vantrel_server.log");
    EXPECT_EQ(log.find("ROBOT ERROR"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(GameTypes, RobotObjectiveProcessTest, ::testing::ValuesIn(ObjectiveCases), CaseTitleName());

} // namespace
