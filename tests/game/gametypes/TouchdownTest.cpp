// A touchdown message on a client that holds a game type: the line in the
// success colour when the format is not empty, the game type's touchdown
// hook with the team, and the rising "Touchdown!" in the team's colour.
#include "game/GameConnection.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;
using STE = StringTableEntry;

namespace
{

class TouchdownProbe : public GameType
{
  public:
    void onTouchdown(S32 team) override { teams.push_back(team); }
    std::vector<S32> teams;
};

class Touchdown : public testing::Test
{
  protected:
    void SetUp() override
    {
        Team *team = new Team();
        team->setName(STE("Blue"));
        team->setColor(0, 0, 1);
        owner.addTeam(team);
        team = new Team();
        team->setName(STE("Red"));
        team->setColor(1, 0.5f, 0);
        owner.addTeam(team);
        gameType->addToGame(&owner, nullptr); // the game deletes it
    }

    TestClient owner{"Watcher"};
    GameConnection connection{&owner};
    TouchdownProbe *gameType = new TouchdownProbe();
};

TEST_F(Touchdown, ShowsTheLineThenTheHookThenTheRisingTextInTheTeamColour)
{
    TNL::Vector<STE> args;
    args.push_back(STE("Red"));
    connection.s2cTouchdownScored_handler(35, 1, STE("Team %e0 scored a touchdown!"), args, Point(10, -20));
    const std::vector<std::string> expected = {"message (0.6 1 0.8) Team Red scored a touchdown!", "sound 35",
                                               "text effect Touchdown! (1 0.5 0) (10,-20)"};
    EXPECT_EQ(owner.lines, expected);
    EXPECT_EQ(gameType->teams, std::vector<S32>{1});
}

TEST_F(Touchdown, AnEmptyFormatShowsOnlyTheRisingText)
{
    connection.s2cTouchdownScored_handler(1, 0, STE(""), {}, Point(0, 5));
    const std::vector<std::string> expected = {"text effect Touchdown! (0 0 1) (0,5)"};
    EXPECT_EQ(owner.lines, expected);
    EXPECT_EQ(gameType->teams, std::vector<S32>{0});
}

} // namespace
