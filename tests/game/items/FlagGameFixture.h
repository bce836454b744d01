// A server game without clients for the rules of the flag game types: two
// teams, and helpers that add flags, goal zones and ships as their level
// lines and spawns make them.
#pragma once

#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/items/FlagItem.h"
#include "game/items/GoalZone.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/PlayerShip.h"
#include "tests/game/items/LevelLine.h"

#include <gtest/gtest.h>

#include <string>

namespace Vyn
{

class FlagGameFixture : public ::testing::Test
{
  protected:
    void addTwoTeams()
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red", "1", "0", "0");
    }

    // A flag as its level line makes one, with the flag spawn at its home.
    FlagItem *addFlag(S32 team, const Point &pos)
    {
        FlagItem *flag = new FlagItem();
        const std::string x = std::to_string(pos.x), y = std::to_string(pos.y), t = std::to_string(team);
        const char *argv[] = {t.c_str(), x.c_str(), y.c_str()};
        EXPECT_TRUE(flag->processArguments(3, argv, &game));
        flag->addToGame(&game, game.getGameObjDatabase());
        return flag;
    }

    // A square goal zone of the team, 100 wide, centred on (x, y).
    GoalZone *addZone(S32 team, S32 x, S32 y)
    {
        const std::string l = std::to_string(x - 50), r = std::to_string(x + 50);
        const std::string b = std::to_string(y - 50), t = std::to_string(y + 50);
        GoalZone *zone = readLevelLine<GoalZone>("GoalZone " + std::to_string(team) + " " + l + " " + b + " " + r +
                                                     " " + b + " " + r + " " + t + " " + l + " " + t,
                                                 &game)
                             .release();
        EXPECT_NE(zone, nullptr);
        if (zone) zone->addToGame(&game, game.getGameObjDatabase());
        return zone;
    }

    Ship *addShip(const char *name, S32 team, const Point &pos = Point(0, 0))
    {
        return addPlayerShip(game, name, team, pos);
    }

    // The flag's timers run by this many ms, as an idle step moves them.
    static void age(FlagItem *flag, U32 ms)
    {
        Move move;
        move.time = ms;
        flag->setCurrentMove(move);
        flag->idle(IdlePathServer);
    }

    S32 teamScore(S32 team) const { return static_cast<Team *>(game.getTeam(team))->getScore(); }

    TestGame game;
};

} // namespace Vyn
