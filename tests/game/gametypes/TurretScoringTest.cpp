// Which score event a player's disabling of a turret raises: the own-turret
// event only for a turret of the player's team in a team game.
#include "game/gametypes/GameType.h"
#include "game/ship/Projectile.h"
#include "game/ship/Ship.h"
#include "game/ship/Turret.h"
#include "tests/game/TestGame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vyn;

namespace
{

// Records the score events instead of scoring them.
class RecordingGameType : public GameType
{
  public:
    // Keeps the kind of event and drops the rest. The base method is not called, so no score
    // changes and nothing that depends on a score can follow.
    void scoreEvent(ClientInfo *player, S32 team, ScoringEvent event, S32 data) override
    {
        events.push_back(event);
    }
    std::vector<ScoringEvent> events;
};

struct TurretKillCase
{
    // One team is enough to make the game no team game, which is what the third case needs.
    S32 teamCount;
    S32 turretTeam;
    ScoringEvent expected;
};

class TurretScoring : public ::testing::TestWithParam<TurretKillCase>
{
};

// The gunner is on team 0 throughout; the number of teams and the turret's team are what vary. The
// shot is delivered by calling damageObject directly, so no flight or collision takes part.
TEST_P(TurretScoring, DisablingRaisesTheEventOfWhoseTurretItWas)
{
    TestGame game;
    for (S32 i = 0; i < GetParam().teamCount; i++)
        game.addTeamLine(i == 0 ? "Blue" : "Red");
    auto *gameType = new RecordingGameType();
    gameType->addToGame(&game, game.getGameObjDatabase());

    ClientInfo *player = game.addPlayer("Gunner");
    player->setTeamIndex(0);
    Ship *ship = new Ship(player, 0, Point(0, 0), false);
    ship->setOwner(player);
    ship->addToGame(&game, game.getGameObjDatabase());
    Turret *turret = new Turret(GetParam().turretTeam, Point(0, 500), Point(0, -1));
    turret->addToGame(&game, game.getGameObjDatabase());

    // The projectile names the ship as its shooter, which links the damage to the player. It lives
    // on the stack and has to outlast the damage call that points to it.
    Projectile bullet(WeaponPhaser, Point(0, 400), Point(0, 1), ship);
    DamageInfo info;
    // Enough to disable the turret in a single hit, so exactly one event is due.
    info.damageAmount = 4;
    info.damagingObject = &bullet;
    turret->damageObject(&info);
    // Stops the test when no event came, before the first element is read.
    ASSERT_EQ(gameType->events.size(), 1u);
    EXPECT_EQ(gameType->events[0], GetParam().expected);
}

// In the third case the turret is on the gunner's own team 0, yet it counts as an enemy turret
// because a single team makes no team game. A neutral turret counts as an enemy one too.
INSTANTIATE_TEST_SUITE_P(Kills, TurretScoring,
                         ::testing::Values(TurretKillCase{2, 0, KillOwnTurret},
                                           TurretKillCase{2, 1, KillEnemyTurret},
                                           TurretKillCase{1, 0, KillEnemyTurret},
                                           TurretKillCase{2, NeutralTeamIndex, KillEnemyTurret}));

} // namespace
