// The base game type's rules without clients: the points of each score
// event, who may damage whom, where ships spawn, kill-streak texts, the
// names of the game types, and the winning score of the level line.
#include "game/ClientGameHooks.h"
#include "game/ScriptEvents.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/objects/TestItem.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/Ship.h"
#include "game/ship/SpyBug.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/TestGame.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Each test gets a new fixture and so a new server game. It must call makeGame before anything
// else, because gameType is null until then.
class GameTypeRules : public ::testing::Test
{
  protected:
    // teams: 1 gives a game that is not a team game.
    void makeGame(S32 teams)
    {
        // Three names, so makeGame takes at most 3 teams.
        const char *names[] = {"Blue", "Red", "Green"};
        for (S32 i = 0; i < teams; i++)
            game.addTeamLine(names[i]);
        // The teams are added before the game type joins. addGameType gives null when the class is
        // not registered, and the cast passes that null on.
        gameType = static_cast<GameType *>(game.addGameType());
    }

    Ship *addShip(ClientInfo *player, S32 team, const Point &pos = Point(0, 0))
    {
        // The player and the ship get the same team, so the damage rules see one answer whichever
        // of the two they ask.
        player->setTeamIndex(team);
        Ship *ship = new Ship(player, team, pos, false);
        ship->setOwner(player);
        ship->addToGame(&game, game.getGameObjDatabase());
        return ship;
    }

    // A ship spawn of the team at the position, as a level line makes one.
    void addSpawn(S32 team, const Point &pos)
    {
        TestItem *spawn = new TestItem();
        // A TestItem stands in for a spawn: the type number is what getSpawnPoints is asked for,
        // so it is set before the item joins the game.
        spawn->setObjectTypeNumber(TypeNumber::ShipSpawn);
        spawn->setTeam(team);
        spawn->setPos(pos);
        spawn->addToGame(&game, game.getGameObjDatabase());
    }

    TestGame game;
    GameType *gameType = nullptr;
};

// The ScoreChanged events scripts would hear: points, 0-based team, player.
class ScoreEventRecorder : public ScriptEventSink
{
  public:
    void fireEvent(ScriptEvent, VtObject *, VtObject *) override {}
    void fireScoreEvent(S32 change, S32 teamIndex, ClientInfo *player) override
    {
        events.push_back({change, teamIndex, player});
    }
    struct Event
    {
        S32 change, team;
        ClientInfo *player;
        // Lets EXPECT_EQ compare whole vectors, which checks the order and number of events as
        // well as their values.
        bool operator==(const Event &) const = default;
    };
    std::vector<Event> events;
};

TEST_F(GameTypeRules, WithoutTeamsEveryApplicableEventReachesScriptsEvenWithoutPoints)
{
    makeGame(1);
    ScoreEventRecorder recorder;
    game.setScriptEventSink(&recorder);
    ClientInfo *pilot = game.addPlayer("Pilot");
    pilot->setTeamIndex(0);
    // The event still fires with a change of 0. CaptureFlag below fires nothing, because an event
    // that does not apply is different from one worth 0 points.
    gameType->scorePlayerEvent(pilot, KillEnemyTurret, 0); // 0 points in the base game
    gameType->scoreTeamEvent(0, KillSelf, 0);              // no player
    gameType->scorePlayerEvent(pilot, CaptureFlag, 0);     // not applicable here
    gameType->scorePlayerEvent(pilot, KillEnemy, 0);
    // The recorder dies at the end of this test body but the fixture's game lives on, so the game
    // must not keep the pointer.
    game.setScriptEventSink(nullptr);
    EXPECT_EQ(recorder.events,
              (std::vector<ScoreEventRecorder::Event>{{0, 0, pilot}, {-1, 0, nullptr}, {1, 0, pilot}}));
    // Only KillEnemy adds to the pilot: 0 + 1 = 1. The -1 was a team event without a player.
    EXPECT_EQ(pilot->getScore(), 1);
}

// What a team's ScoreChanged handler would read of the team's score.
class TeamScoreReader : public ScriptEventSink
{
  public:
    explicit TeamScoreReader(const Game &game) : mGame(game) {}
    void fireEvent(ScriptEvent, VtObject *, VtObject *) override {}
    void fireScoreEvent(S32 change, S32 teamIndex, ClientInfo *player) override
    {
        // The cast holds because TestGame::getNewTeam makes Team objects. The index has to name an
        // existing team.
        scores.push_back(static_cast<Team *>(mGame.getTeam(teamIndex))->getScore());
    }
    std::vector<S32> scores;

  private:
    const Game &mGame;
};

TEST_F(GameTypeRules, InATeamGameScoreChangedHandlersReadTheTeamScoreBeforeTheChange)
{
    makeGame(2);
    TeamScoreReader reader(game);
    game.setScriptEventSink(&reader);
    ClientInfo *pilot = game.addPlayer("Pilot");
    pilot->setTeamIndex(1);
    gameType->scorePlayerEvent(pilot, KillEnemy, 0); // +1
    gameType->scorePlayerEvent(pilot, KillEnemy, 0); // +1
    gameType->scoreTeamEvent(1, KillSelf, 0);        // -1
    game.setScriptEventSink(nullptr);
    // The team goes 0, 1, 2 and ends at 1. Each handler runs before its own change is added, so
    // the final 1 is never seen. A player's event counts for the team as well in a team game.
    EXPECT_EQ(reader.scores, (std::vector<S32>{0, 1, 2}));
}

TEST_F(GameTypeRules, TheBasePointsOfEveryEvent)
{
    makeGame(2);
    const std::map<ScoringEvent, S32> applicable = {
        {KillEnemy, 1},        {KillSelf, -1},       {KillTeammate, -1},  {KillEnemyTurret, 0},
        {KillOwnTurret, 0},    {KilledByAsteroid, -1}, {KilledByTurret, -1},
    };
    for (S32 event = 0; event < ScoringEventCount; event++)
    {
        const auto found = applicable.find(ScoringEvent(event));
        // Events missing from the map must answer NotApplicablePoints, not 0, so a newly added
        // event fails nothing as long as the base game gives it no points. The 7 passed below must
        // not change the result.
        const S32 expected = found == applicable.end() ? NotApplicablePoints : found->second;
        for (ScoringGroup group : {IndividualScore, TeamScore})
            EXPECT_EQ(gameType->getEventPoints(group, ScoringEvent(event), 7), expected)
                << getScoringEventName(event) << " group " << group;
    }
    EXPECT_STREQ(getScoringEventName(ScoringEventCount), "Unknown event!");
    EXPECT_STREQ(getScoringEventName(-1), "Unknown event!");
}

// When ownShot is set, sameTeam is not read, since the shooter's ship is then the victim's ship.
struct DamageCase
{
    const char *title;
    S32 weapon;
    bool ownShot;   // fired by the victim's own ship
    bool sameTeam;  // fired by a team mate (when not own)
    bool teamGame;
    bool spyBugVictim;
    bool hurts;
};

void PrintTo(const DamageCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// GameTypeRules already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in Test a second time.
class DamageRuleTest : public GameTypeRules, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamageRuleTest, WhoMayHurtWhom)
{
    const DamageCase &entry = GetParam();
    makeGame(entry.teamGame ? 2 : 1);
    ClientInfo *victim = game.addPlayer("Victim");
    ClientInfo *shooter = game.addPlayer("Shooter");
    Ship *victimShip = addShip(victim, 0);
    // Team 1 is used only for an enemy in a team game. Without teams both ships are on team 0, and
    // a shot must hurt all the same.
    Ship *shooterShip = entry.ownShot ? victimShip : addShip(shooter, entry.sameTeam ? 0 : entry.teamGame ? 1 : 0,
                                                             Point(500, 0));
    // The spy bug and the shot never join the game, so the test owns them, while the ships go with
    // the game.
    std::unique_ptr<VtObject> target;
    VtObject *victimObject = victimShip;
    if (entry.spyBugVictim)
    {
        // The victim's ship is the bug's owner, so a team mate's phaser hits an object of its own
        // team. It hurts the bug although the same shot spares the ship.
        target = std::make_unique<SpyBug>(Point(0, 0), victimShip);
        victimObject = target.get();
    }
    std::unique_ptr<VtObject> shot;
    if (entry.weapon == WeaponMine)
        shot = std::make_unique<Mine>(Point(10, 0), shooterShip);
    else
        shot = std::make_unique<Projectile>(entry.weapon, Point(10, 0), Point(0, 0), shooterShip);
    // Asks the game type directly and not the game, so TestGame's refusesDamage plays no part.
    EXPECT_EQ(gameType->objectCanDamageObject(shot.get(), victimObject), entry.hurts);
}

// The weapon decides about self and team damage: one's own bouncer and mine hurt but the phaser
// does not, and a team mate's mine hurts where the phaser does not. Without teams the phaser hurts
// even with sameTeam set.
INSTANTIATE_TEST_SUITE_P(
    GameType, DamageRuleTest,
    ::testing::Values(
        DamageCase{"own bouncer hurts", WeaponBouncer, true, true, true, false, true},
        DamageCase{"own phaser does not", WeaponPhaser, true, true, true, false, false},
        DamageCase{"own mine hurts", WeaponMine, true, true, false, false, true},
        DamageCase{"enemy phaser hurts", WeaponPhaser, false, false, true, false, true},
        DamageCase{"team mate phaser does not", WeaponPhaser, false, true, true, false, false},
        DamageCase{"team mate mine does", WeaponMine, false, true, true, false, true},
        DamageCase{"anyone's phaser without teams", WeaponPhaser, false, true, false, false, true},
        DamageCase{"team mate hits a spy bug", WeaponPhaser, false, true, true, true, true}),
    CaseTitleName());

TEST_F(GameTypeRules, AsteroidsUnownedTargetsAndNoDamagerAlwaysHurt)
{
    makeGame(2);
    ClientInfo *player = game.addPlayer("P");
    Ship *ship = addShip(player, 0);
    TestItem asteroid;
    asteroid.setObjectTypeNumber(TypeNumber::Asteroid);
    // Owner and team match the ship's, which would spare it from a phaser. The asteroid type has
    // to win over both.
    asteroid.setOwner(player);
    asteroid.setTeam(0);
    EXPECT_TRUE(gameType->objectCanDamageObject(&asteroid, ship));
    EXPECT_TRUE(gameType->objectCanDamageObject(nullptr, ship));
    // The phaser does not hurt its own ship, but this target has no owner, so the own-shot rule
    // does not apply.
    Projectile ownShot(WeaponPhaser, Point(0, 0), Point(0, 0), ship);
    TestItem unowned;
    EXPECT_TRUE(gameType->objectCanDamageObject(&ownShot, &unowned));
    // A same-owner object that is no shot reads no weapon row.
    TestItem ownItem;
    ownItem.setOwner(player);
    EXPECT_TRUE(gameType->objectCanDamageObject(&ownItem, ship));
}

TEST_F(GameTypeRules, ShipsSpawnAtTheirTeamsOrNeutralSpawnsAndAnyInAGameWithoutTeams)
{
    makeGame(3);
    addSpawn(0, Point(100, 0));
    addSpawn(-1, Point(200, 0));
    addSpawn(1, Point(300, 0));

    auto picks = [&](S32 team)
    {
        std::set<F32> xs;
        // One pick shows one spawn only, so the positions are gathered over many picks. If two
        // candidates are equally likely, the chance that 200 picks miss one of them is 2 / 2^200.
        for (S32 i = 0; i < 200; i++)
            xs.insert(gameType->pickSpawnPoint(team).x);
        return xs;
    };
    EXPECT_EQ(picks(0), (std::set<F32>{100, 200}));
    EXPECT_EQ(picks(2), (std::set<F32>{200})); // no spawn of its own: the neutral one
    EXPECT_EQ(picks(3), (std::set<F32>{0}));   // past the team list
    // Team -1 gets the centre even though a neutral spawn exists at 200.
    EXPECT_EQ(picks(-1), (std::set<F32>{0}));
    // The spawn of team 1 at 300 and the neutral one at 200.
    EXPECT_EQ(gameType->getSpawnPoints(TypeNumber::ShipSpawn, 1).size(), 2);
}

TEST_F(GameTypeRules, WithoutTeamsEverySpawnIsACandidateAndWithoutSpawnsTheCentre)
{
    makeGame(1);
    EXPECT_EQ(gameType->pickSpawnPoint(0), Point(0, 0));
    // Teams 1 and 5 do not exist in this game of one team, yet both spawns must serve team 0.
    addSpawn(1, Point(100, 0));
    addSpawn(5, Point(300, 0));
    std::set<F32> xs;
    for (S32 i = 0; i < 200; i++)
        xs.insert(gameType->pickSpawnPoint(0).x);
    EXPECT_EQ(xs, (std::set<F32>{100, 300}));
}

TEST_F(GameTypeRules, KillStreakTexts)
{
    // Only positive multiples of 5 have a text: 6 gives none, and neither do 0 and -5, which a
    // bare remainder test would let through. From 30 on the words stay the same and only the
    // number changes.
    const std::pair<S32, const char *> cases[] = {
        {0, ""},
        {4, ""},
        {5, "5 in a row!"},
        {6, ""},
        {10, "10! Wow, Swell!"},
        {15, "15! Great job!"},
        {20, "20! Neat!"},
        {25, "25! Hooray!"},
        {30, "30! Hang in there!"},
        {45, "45! Hang in there!"},
        {-5, ""},
    };
    for (const auto &[streak, text] : cases)
        EXPECT_EQ(getKillStreakText(streak), text) << streak;
}

TEST_F(GameTypeRules, DisplayNamesInTypeIdOrder)
{
    const TNL::Vector<std::string> names = GameType::getDisplayNameList();
    // The whole list is compared in order, so a new game type or a changed id must be entered here
    // at its place.
    const std::vector<std::string> expected = {"Vanmatch", "Nexus",         "Rabbit",   "Capture the Flag",
                                               "Core",     "Hold the Flag", "Retrieve", "Soccer",
                                               "Zone Control"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected);
}

TEST_F(GameTypeRules, TheEditorsChooserFindsTheClassOfADisplayNameExactly)
{
    const struct
    {
        const char *displayName;
        // The match is case sensitive and does not accept class names. EXPECT_STREQ takes two
        // nulls as equal and a null and a string as different, so one check serves both kinds of
        // row.
        const char *className; // null: no game type
    } cases[] = {{"Vanmatch", "GameType"},        {"Capture the Flag", "CTFGameType"},
                 {"Hold the Flag", "HTFGameType"}, {"Zone Control", "ZoneControlGameType"},
                 {"capture the flag", nullptr},   {"CTFGameType", nullptr},
                 {"", nullptr}};
    for (const auto &entry : cases)
    {
        const char *found = getGameTypeClassNameFromDisplayName(entry.displayName);
        EXPECT_STREQ(found, entry.className) << entry.displayName;
    }
}

TEST_F(GameTypeRules, ALevelsWinningScoreBelowOneIsRefusedAndTheDefaultStays)
{
    makeGame(2);
    const struct
    {
        const char *score;
        bool accepted;
        S32 winningScore;
    } cases[] = {{"5", true, 5}, {"0", false, DefaultWinningScore}, {"-3", false, DefaultWinningScore},
                 {"junk", false, DefaultWinningScore}, {"99999999999", true, 2147483647}};
    for (const auto &entry : cases)
    {
        // A new game type for each row, since the 5 accepted in the first would otherwise remain
        // where the refused rows expect the default.
        GameType fresh;
        // The winning score is the second word. 99999999999 does not fit in an S32 and is cut to
        // 2147483647 but still accepted, while "junk" is refused like a number below 1.
        const char *words[] = {"10", entry.score};
        EXPECT_EQ(fresh.processArguments(2, words, &game), entry.accepted) << entry.score;
        EXPECT_EQ(fresh.getWinningScore(), entry.winningScore) << entry.score;
    }
}

// The lines a client game shows.
class RecordingHooks : public ClientGameHooks
{
  public:
    void displayMessage(const Color &color, const char *format, ...) override
    {
        char text[512];
        va_list args;
        va_start(args, format);
        // Formats the line as a player would read it, so the tests compare finished text. Anything
        // beyond 511 characters would be cut off.
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

TEST(KillMessages, EachCaseAndTheStreaksItLeaves)
{
    // A client game, unlike the fixture's server game, because the kill messages are shown through
    // client hooks.
    TestGame client(false);
    RecordingHooks hooks;
    client.setClientHooks(&hooks);
    client.addTeamLine("Blue");
    GameType *gameType = static_cast<GameType *>(client.addGameType());
    auto *a = new RemoteClientInfo(&client, StringTableEntry("A"), false, 0, 0, 0, false, 0, false, false);
    auto *b = new RemoteClientInfo(&client, StringTableEntry("B"), false, 0, 0, 3, false, 0, false, false);
    client.addToClientList(a);
    client.addToClientList(b);

    // With another player as killer, "mine" has a sentence of its own and the phaser reads as
    // "zapped". A victim who is also the killer gets the "own mine" or "zapped self" form. With no
    // killer, a description other than "mine" follows the victim's name as it stands, and an empty
    // one gives "got zapped".
    const struct
    {
        const char *victim;
        const char *killer;
        const char *description;
        const char *line;
    } cases[] = {
        {"B", "A", "mine", "B was destroyed by mine laid by A"},
        {"B", "A", "phaser", "A zapped B"},
        {"B", "B", "mine", "B was destroyed by own mine"},
        {"B", "B", "", "B zapped self"},
        {"B", "", "mine", "B got blown up by a mine"},
        {"B", "", "crashed into an asteroid", "B crashed into an asteroid"},
        {"B", "", "", "B got zapped"},
    };
    for (const auto &entry : cases)
    {
        // Cleared for each row so that the comparison also proves that one call shows exactly one
        // line.
        hooks.lines.clear();
        gameType->showKillMessage(StringTableEntry(entry.victim), StringTableEntry(entry.killer),
                                  StringTableEntry(entry.description));
        EXPECT_EQ(hooks.lines, std::vector<std::string>{entry.line}) << entry.line;
    }
    // Two kills by A; the victim's streak ended each time.
    EXPECT_EQ(a->getKillStreak(), 2);
    // B is also named as killer in two rows, and those must not count as kills for B.
    EXPECT_EQ(b->getKillStreak(), 0);
    // The hooks are declared after the client and so destroyed before it; the client must let go
    // of them first.
    client.setClientHooks(nullptr);
}

} // namespace
