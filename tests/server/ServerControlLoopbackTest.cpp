// Server parameters, level requests, suspension and the players' own
// requests through a real server game in this process, without loss: what
// each role may do, the replies and refusals, the INI file and skip list,
// the level folder that must stay inside the data folder, the client's
// copy of the level list and its saved role passwords, busy and rename.
//
// Bounds: every wait has its own limit of at most 20 s.
#include "config/FolderManager.h"
#include "config/SavedPasswords.h"
#include "core/Md5Wrapper.h"
#include "game/ClientInfo.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "game/objects/ShipFace.h"
#include "tests/server/ServerLoopback.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vyn;
using STE = StringTableEntry;

namespace
{

// Runs a real server game and several test clients in one process and checks what each role's
// requests do. A test joins clients, sets roles straight on the server's player records, then
// sends requests through the client's own connection. The clients record what reaches them as text
// lines, so a test pumps both sides until an expected line appears and only then reads the server,
// settings or folders directly. Requests that must stay silent are followed by a settling time
// before their absence is checked. The later tests cover spawn delays, energy and engineering.
constexpr U32 WaitMs = 20000;

class ServerControlLoopback : public ServerLoopback
{
  protected:
    std::vector<std::pair<std::string, std::string>> levels() const override
    {
        // The order matters: the tests take arena.level as index 0, the level being played, and
        // second.level as index 1.
        return {{"arena.level", levelText()},
                {"second.level", "LevelFormat 2\nGameType 10 8\nLevelName Second\nTeam Blue 0 0 1\n"}};
    }

    void SetUp() override
    {
        ServerLoopback::SetUp();
        // The copy has to be taken before a test points the folder manager at its own root.
        mSavedFolders = *GameSettings::getFolderManager();
        // The tests rely on these values: "a" must still be the admin password after a refused
        // change, and typing "A" must grant the admin role.
        host({"-ownerpassword", "o", "-adminpassword", "a", "-levelchangepassword", "l"});
    }

    void TearDown() override
    {
        // The folder manager is reached through a static accessor and outlives the fixture, so
        // without the restore below the next test would start with this test's folders.
        ServerLoopback::TearDown();
        *GameSettings::getFolderManager() = mSavedFolders;
    }

    // Searches all lines recorded so far, so a line from an earlier step satisfies it at once;
    // clear the client's lines when only a new one should count. Returns false when the limit runs
    // out.
    bool waitFor(TestClient &client, const std::string &line)
    {
        return pump(WaitMs, [&] { return client.hasLine(line); });
    }

    // Finds the server's record by its current name on each call, so after a rename the new name
    // must be used.
    ClientInfo *record(const char *name) const { return server->findClientInfo(STE(name)); }
    // Calls on this end travel to the server as the player's requests. The connection is
    // dereferenced unchecked, so the client must have joined.
    static GameConnection &link(TestClient &client) { return *client.getConnection(); }

    FolderManager mSavedFolders;
};

TEST_F(ServerControlLoopback, ParametersNeedTheirRoleAndAnswerOrStaySilent)
{
    TestClient &admin = join("Ada");
    TestClient &owner = join("Olga");
    TestClient &changer = join("Bert");
    // Roles are set on the server's records directly, so no password is typed and none gets saved
    // by the client.
    record("Ada")->setRole(RoleAdmin);
    record("Olga")->setRole(RoleOwner);
    record("Bert")->setRole(RoleLevelChanger);

    // Silent: a level changer's request, a kind past the table, empty values
    // of the kinds that need one.
    link(changer).changeParam("x", ServerNameParam);
    link(admin).changeParam("x", ParamKindCount);
    for (U32 kind : {AdminPasswordParam, OwnerPasswordParam, ServerNameParam, ServerDescriptionParam, LevelDirParam})
        link(owner).changeParam("", kind);
    // An admin may not set the admin password: refused, nothing changes.
    link(admin).changeParam("new", AdminPasswordParam);
    ASSERT_TRUE(waitFor(admin, "error !!! Need owner permission to change that password"));
    EXPECT_EQ(settings->getAdminPassword(), "a");
    link(admin).changeParam("Described", ServerDescriptionParam);
    ASSERT_TRUE(waitFor(admin, "success Server description changed"));
    // Zero replies can only be checked once stray ones have had time to arrive.
    settle();
    EXPECT_EQ(changer.countLines("s2cDisplay"), 0u);
    EXPECT_EQ(owner.countLines("s2cDisplay"), 0u);
    // The two are the refused password and the changed description, so the request with the kind
    // past the table added none.
    EXPECT_EQ(admin.countLines("s2cDisplay"), 2u);
    EXPECT_EQ(settings->getHostDescr(), "Described");
    // The change must reach both the running host's description and the INI settings.
    EXPECT_EQ(settings->getIniSettings().serverDescription, "Described");

    // A new level-change password demotes the level changer alone; a new
    // admin password by the owner demotes the admin (to no role at all).
    link(admin).changeParam("l2", LevelChangePasswordParam);
    ASSERT_TRUE(waitFor(admin, "success Level change password changed"));
    // The first number is the role, 0 for none, and the second tells whether a password earned it.
    // A demotion therefore reads 0 0.
    ASSERT_TRUE(waitFor(changer, "s2cSetRole 0 0"));
    EXPECT_TRUE(waitFor(owner, "s2cClientChangedRoles \"Bert\" 0"));
    link(owner).changeParam("a2", AdminPasswordParam);
    ASSERT_TRUE(waitFor(owner, "success Admin password changed"));
    ASSERT_TRUE(waitFor(admin, "s2cSetRole 0 0"));
    EXPECT_EQ(record("Ada")->getRole(), RoleNone);
    EXPECT_EQ(record("Olga")->getRole(), RoleOwner);
    EXPECT_EQ(settings->getAdminPassword(), "a2");
    // The new password must also be in the INI data, not just in the running settings.
    EXPECT_EQ(settings->getMainIni().getValue("Host", "AdminPassword"), "a2");

    // Unlike the five kinds refused above, an empty server password is a valid request: it clears
    // the password.
    link(owner).changeParam("", ServerPasswordParam);
    EXPECT_TRUE(waitFor(owner, "success Server password cleared -- anyone can connect"));
}

TEST_F(ServerControlLoopback, TheSkipListTakesTheCurrentLevelAndGivesBackItsLastEntry)
{
    TestClient &admin = join("Ada");
    record("Ada")->setRole(RoleAdmin);
    // An entry that is not the current level lets the test tell the removed name from the played
    // one.
    settings->getLevelSkipList() = {"old.level"};
    LogCapture log(TNL::ServerFilter);

    // The value is empty because the server takes the level being played. The second request is
    // answered with success too, but must not add a duplicate.
    link(admin).changeParam("", DeleteLevelParam);
    link(admin).changeParam("", DeleteLevelParam);
    ASSERT_TRUE(pump(WaitMs, [&] { return admin.countLines("success Level added to skip list") == 2; }));
    EXPECT_EQ(settings->getLevelSkipList(), (std::vector<std::string>{"old.level", "arena.level"}));

    // Each removal logs the entry it took off, not the level being played.
    link(admin).changeParam("", UndeleteLevelParam);
    // Three removals meet two entries: arena.level, added last, goes first, then old.level, and
    // the third finds the list empty.
    link(admin).changeParam("", UndeleteLevelParam);
    link(admin).changeParam("", UndeleteLevelParam);
    ASSERT_TRUE(waitFor(admin, "error !!! No levels on delete list"));
    EXPECT_TRUE(admin.hasLine("message (0.6 1 0.8) \"arena.level\" removed from skip list"));
    EXPECT_TRUE(admin.hasLine("message (0.6 1 0.8) \"old.level\" removed from skip list"));
    EXPECT_TRUE(log.contains("User [Ada] removed level [old.level] from the server skip list"));
    EXPECT_TRUE(settings->getLevelSkipList().empty());
}

TEST_F(ServerControlLoopback, TheLevelFolderIsFoundOnlyInsideTheRootDataFolder)
{
    TestClient &admin = join("Ada");
    record("Ada")->setRole(RoleAdmin);
    makeFolder("root");
    makeFolder("root/levels");
    makeFolder("root/levels/fresh");
    writeText("root/levels/fresh/a.level", "LevelFormat 2\nGameType 10 8\nLevelName Fresh\n");
    makeFolder("root/empty");
    makeFolder("root/broken");
    // Listed as a level file, but its header cannot be read.
    std::filesystem::create_symlink("missing", path("root/broken/b.level"));
    // This folder lies beside root and holds a readable level, so refusing it can only be due to
    // its place.
    makeFolder("outside");
    writeText("outside/c.level", "LevelFormat 2\nGameType 10 8\nLevelName Out\n");
    FolderManager *folders = GameSettings::getFolderManager();
    folders->resolveDirsFromRoot(path("root"));
    // Each refusal up to the first success must leave this folder in force.
    const std::string before = folders->getLevelDir();

    struct Case
    {
        std::string value;
        std::string reply;
    };
    // The order matters, since the last case is refused only because "fresh" has just become the
    // level folder. From root/levels, "../../outside" leads to the existing outside folder, yet it
    // must be reported as not found.
    const Case cases[] = {
        {path("outside"), "error !!! Could not find specified folder"},
        {"../../outside", "error !!! Could not find specified folder"},
        {"nowhere", "error !!! Could not find specified folder"},
        {"empty", "error !!! Specified folder contains no levels"},
        {"broken", "error !!! Specified folder contains no valid levels.  See server log for details."},
        {"fresh", "success Level folder changed"},
        {path("root/levels/fresh"), "error !!! Specified folder is already the current level folder"},
    };
    for (const Case &entry : cases)
    {
        // Without this, the reply to the previous case would end the wait below at once.
        admin.lines.clear();
        link(admin).changeParam(entry.value.c_str(), LevelDirParam);
        // Waits for any reply, not the expected one, so a wrong answer shows up quickly instead of
        // using up the whole limit.
        EXPECT_TRUE(pump(WaitMs, [&] { return admin.countLines("error") + admin.countLines("success") > 0; }));
        EXPECT_TRUE(admin.hasLine(entry.reply)) << entry.value;
        // The last case is left out: it is refused, but by then the folder has rightly changed.
        if (entry.reply.rfind("success", 0) != 0 && entry.value != path("root/levels/fresh"))
        {
            EXPECT_EQ(folders->getLevelDir(), before) << entry.value;
        }
    }
    // Compares the folders themselves, so a different spelling of the same path still passes.
    EXPECT_TRUE(std::filesystem::equivalent(folders->getLevelDir(), path("root/levels/fresh")));
    // The rotation keeps its levels; the level changers get the list again.
    EXPECT_EQ(server->getLevelCount(), 2);
    EXPECT_EQ(link(admin).getLevelList().size(), 2);
}

TEST_F(ServerControlLoopback, LevelRequestsNeedTheRoleAndFarIndicesStayInTheList)
{
    TestClient &changer = join("Bert");
    TestClient &guest = join("Gus");
    record("Bert")->setRole(RoleLevelChanger);

    link(guest).c2sRequestLevelChange(1, false);
    EXPECT_TRUE(waitFor(guest, "error !!! Need level change permission"));
    // Asking for the next level needs no role: the guest is answered although the change was
    // refused.
    link(guest).c2sShowNextLevel();
    EXPECT_TRUE(waitFor(guest, "message (0 1 1) Next level will be \"Second\""));

    // Relative to the current level (0): 3 steps on in a list of 2 is 1.
    link(changer).c2sRequestLevelChange(3, true);
    // (0 + 3) mod 2 = 1, which is Second. The guest sees the message, so it goes to others than
    // the one who asked.
    EXPECT_TRUE(waitFor(guest, "message (1 1 0) Bert changed the level to Second."));
    EXPECT_TRUE(pump(WaitMs, [&] { return server->getCurrentLevelIndex() == 1; }));
    // This index is absolute. Wrapping it would give 1000000 mod 2 = 0, which the index check at
    // the end would show.
    link(changer).c2sRequestLevelChange(1000000, false);
    EXPECT_TRUE(waitFor(guest, "message (1 1 0) Bert changed the level to Second."));
    // The value -2 stands for restarting the current level, so the index must stay 1.
    link(changer).c2sRequestLevelChange(-2, false);
    EXPECT_TRUE(waitFor(guest, "message (1 1 0) Bert restarted the current level."));
    EXPECT_EQ(server->getCurrentLevelIndex(), 1);
}

TEST_F(ServerControlLoopback, OnlyOwnersShutDownOnlyAdminsCancelAndSuspensionNeedsTheRight)
{
    TestClient &admin = join("Ada");
    TestClient &other = join("Bert");
    record("Ada")->setRole(RoleAdmin);

    link(admin).c2sRequestShutdown(30, "no");
    link(other).c2sRequestCancelShutdown();
    link(other).s2rSetSuspendGame(true);
    // Of the three refused requests, suspending is the one that is answered; the shutdown and the
    // cancel are dropped silently.
    ASSERT_TRUE(waitFor(other, "error !!! Need admin"));
    EXPECT_FALSE(server->isReadyToShutdown(0));
    EXPECT_EQ(admin.countLines("s2cInitiateShutdown") + admin.countLines("s2cCancelShutdown"), 0u);

    link(admin).s2rSetSuspendGame(true);
    EXPECT_TRUE(waitFor(other, "suspended"));
    EXPECT_TRUE(server->isSuspended());
    // The admin's hold outlasts the active players; ending it resumes all.
    server->resumeIfActivePlayers();
    EXPECT_TRUE(server->isSuspended());
    link(admin).s2rSetSuspendGame(false);
    EXPECT_TRUE(waitFor(other, "resumed"));
    EXPECT_FALSE(server->isSuspended());

    // A newcomer during a shutdown hears of it; the cancel is the owner's too.
    record("Ada")->setRole(RoleOwner);
    link(admin).c2sRequestShutdown(30, "later");
    // The closing 0 tells a client that someone else asked for the shutdown.
    ASSERT_TRUE(waitFor(other, "s2cInitiateShutdown 30 \"Ada\" \"later\" 0"));
    TestClient &late = join("Cy");
    // The countdown may have passed a full second by the time Cy joins, so 29 and 30 are both
    // right. The sum of 1 means a single notice, which carries a fixed text instead of the owner's
    // reason "later".
    EXPECT_EQ(late.countLines("s2cInitiateShutdown 29 \"Ada\" \"Sorry -- server shutting down\" 0") +
                  late.countLines("s2cInitiateShutdown 30 \"Ada\" \"Sorry -- server shutting down\" 0"),
              1u);
    link(admin).c2sRequestCancelShutdown();
    EXPECT_TRUE(waitFor(late, "s2cCancelShutdown"));
    // 30000 ms is the full 30 s asked for, so a shutdown still pending would be due here.
    EXPECT_FALSE(server->isReadyToShutdown(30000));
}

TEST_F(ServerControlLoopback, BusyIsToldOnceAndARenameTakesAFreeName)
{
    TestClient &busy = join("Bert");
    TestClient &other = join("Gus");
    // Twenty equal requests must lead to one announcement; with the change back to not busy that
    // makes two.
    for (int i = 0; i < 20; i++)
        link(busy).c2sSetIsBusy(true);
    link(busy).c2sSetIsBusy(false);
    ASSERT_TRUE(pump(WaitMs, [&] { return other.countLines("s2cSetIsBusy") == 2; }));
    settle();
    EXPECT_EQ(other.countLines("s2cSetIsBusy"), 2u);
    EXPECT_TRUE(other.hasLine("s2cSetIsBusy \"Bert\" 1"));
    // The player who set the state is not told about it.
    EXPECT_EQ(busy.countLines("s2cSetIsBusy"), 0u);

    // Gives the rename something to take away: a new name must lose the authentication.
    record("Bert")->setAuthenticated(true, 3, 4);
    link(busy).c2sRenameClient(STE("Gus"));
    // Gus is taken by the other client, so the server adds a suffix and the name becomes Gus.0.
    EXPECT_TRUE(waitFor(other, "message (0.6 0.6 0.8) Bert is now known as Gus.0"));
    // Still carries the old name, because the others know the player as Bert until the rename
    // reaches them.
    EXPECT_TRUE(waitFor(other, "s2cSetAuthenticated \"Bert\" 0 0 0"));
    EXPECT_TRUE(record("Gus.0") && !record("Gus.0")->isAuthenticated());
    // The name as asked for is kept apart from the unique one.
    EXPECT_STREQ(serverConnectionOf("Gus.0")->getClientNameNonUnique().getString(), "Gus");

    // Its own name announces nothing; a name with quotes is cleaned first.
    const size_t renames = other.countLines("s2cRenameClient");
    link(busy).c2sRenameClient(STE("Gus.0"));
    // The outer blanks go and each quote becomes an X, so the name ends up as XQX.
    link(busy).c2sRenameClient(STE("  \"Q\"  "));
    EXPECT_TRUE(waitFor(other, "message (0.6 0.6 0.8) Gus.0 is now known as XQX"));
    // Just one more rename than before, so asking for its own name sent nothing.
    EXPECT_EQ(other.countLines("s2cRenameClient"), renames + 1);
}

TEST_F(ServerControlLoopback, TheClientSavesTypedRolePasswordsAndForgetsThemOnDemotion)
{
    TestClient &client = join("Ada");
    GameConnection &connection = link(client);
    // The client files saved role passwords under the server's address and name together.
    const std::string address = connection.getRemoteAddress().toString();
    const std::string name = connection.getServerName();

    // A role that comes without a typed password saves nothing.
    record("Ada")->setRole(RoleNone);
    // Sends the role message by itself, with false for "not earned by a password".
    serverConnectionOf("Ada")->s2cSetRole(RoleLevelChanger, false);
    ASSERT_TRUE(waitFor(client, "s2cSetRole 1 0"));
    EXPECT_EQ(settings->getSavedLevelChangePassword(address, name), "");

    // The capital is deliberate: the grant and the saved hash of "a" show that case is dropped
    // before hashing.
    connection.submitPassword("A");
    ASSERT_TRUE(waitFor(client, "s2cSetRole 2 1"));
    EXPECT_TRUE(client.hasLine("role granted 2"));
    EXPECT_EQ(settings->getSavedAdminPassword(address, name), md5.hashWithSalt("a"));

    // Losing the admin role makes the client forget the saved password, so it will not be
    // submitted again.
    serverConnectionOf("Ada")->s2cSetRole(RoleNone, false);
    ASSERT_TRUE(waitFor(client, "s2cSetRole 0 0"));
    EXPECT_EQ(settings->getSavedAdminPassword(address, name), "");
    EXPECT_TRUE(client.hasLine("message (1 0 0) An owner has changed the admin password; you must enter the new "
                               "password to become an admin."));

    // A saved password in the older plain form still goes out hashed; the
    // submissions on a server name are silent, right or wrong.
    settings->setSavedOwnerPassword(address, name, "O");
    // A wrong hash makes the server answer with a refusal before the owner password is accepted.
    settings->setSavedLevelChangePassword(address, name, md5.hashWithSalt("wrong"));
    // Drops the earlier "role granted 2", which would spoil the zero count below.
    client.lines.clear();
    // Receiving the server name is what makes the client submit its saved passwords.
    serverConnectionOf("Ada")->s2cSetServerName(STE(name.c_str()));
    ASSERT_TRUE(waitFor(client, "s2cSetRole 3 1"));
    // The level-change password went first; the owner's grant then reset the count.
    const auto wrong = std::find(client.lines.begin(), client.lines.end(), "s2cWrongPassword");
    // This also fails if no refusal came: the search would then give the end, which is not before
    // the grant.
    EXPECT_LT(wrong, std::find(client.lines.begin(), client.lines.end(), "s2cSetRole 3 1"));
    EXPECT_EQ(client.countLines("role granted") + client.countLines("wrong password"), 0u);
    EXPECT_EQ(serverConnectionOf("Ada")->getBadPasswordCount(), 0u);
    settings->forgetOwnerPassword(address, name);
    settings->forgetLevelChangePassword(address, name);
}


// The server's clock runs fast: each of its idle steps is this long.
constexpr U32 FastStepMs = 100;

// A ship that has exploded but is still attached to the player counts as no ship.
bool hasLiveShip(const ClientInfo *player)
{
    const ShipFace *ship = getShipFace(player->getShip<VtObject>());
    return ship && !ship->hasExploded();
}

TEST_F(ServerControlLoopback, ASpawnDelayWithPenaltyHoldsThePlayerBackFiveSeconds)
{
    TestClient &waiting = join("Wes");
    // A second player keeps the game running; with Wes alone, the delay would suspend it and drop
    // the penalty.
    join("Gus");
    ClientInfo *player = record("Wes");
    ASSERT_TRUE(pump(WaitMs, [&] { return hasLiveShip(player); }));

    // True asks for the delay with a penalty, which does not show until the player wants to
    // return.
    link(waiting).c2sPlayerRequestSpawnDelayed(true);
    ASSERT_TRUE(waitFor(waiting, "s2cPlayerSpawnDelayed 0"));
    EXPECT_FALSE(hasLiveShip(player));
    link(waiting).c2sPlayerSpawnUndelayed();
    // The message counts in tenths of a second: 50 stands for the 5000 ms the client then holds.
    ASSERT_TRUE(waitFor(waiting, "s2cPlayerSpawnDelayed 50"));
    EXPECT_TRUE(waiting.getLocalClientInfo()->isSpawnDelayed());
    EXPECT_EQ(waiting.getLocalClientInfo()->getReturnToGameTime(), 5000u);

    // Measured on the server's clock, since the fast pump makes it run ahead of real time.
    const U32 start = server->getCurrentTime();
    ASSERT_TRUE(pumpFast(WaitMs, FastStepMs, [&] { return waiting.hasLine("s2cPlayerSpawnUndelayed"); }));
    // One step of slack covers the coarse clock: with 5000 ms and steps of 100, at least 4900 must
    // have passed.
    EXPECT_GE(server->getCurrentTime() - start, GameConnection::SpawnDelayPenaltyMs - FastStepMs);
    EXPECT_FALSE(player->isSpawnDelayed());
    EXPECT_TRUE(hasLiveShip(player));
    EXPECT_FALSE(waiting.getLocalClientInfo()->isSpawnDelayed());
}

TEST_F(ServerControlLoopback, WhileTheGameSuspendsThePenaltyIsDroppedAndThePlayerReturnsAtOnce)
{
    // No second player joins here, so Wes's delay leaves nobody playing and the game starts to
    // suspend.
    TestClient &alone = join("Wes");
    ASSERT_TRUE(pump(WaitMs, [&] { return hasLiveShip(record("Wes")); }));
    link(alone).c2sPlayerRequestSpawnDelayed(true);
    ASSERT_TRUE(waitFor(alone, "s2cPlayerSpawnDelayed 0"));
    EXPECT_TRUE(server->isSuspendedOrSuspending());
    link(alone).c2sPlayerSpawnUndelayed();
    ASSERT_TRUE(waitFor(alone, "s2cPlayerSpawnUndelayed"));
    // The penalty was requested, but no five second wait may be announced.
    EXPECT_FALSE(alone.hasLine("s2cPlayerSpawnDelayed 50"));
    EXPECT_FALSE(record("Wes")->getSpawnDelayPenalty());
}


TEST_F(ServerControlLoopback, ASpyBugTheServerRefusesGivesItsEnergyBack)
{
    TestClient &client = join("Spy");
    ClientInfo *player = record("Spy");
    ASSERT_TRUE(pump(WaitMs, [&] { return getShipFace(player->getShip<VtObject>()) != nullptr; }));
    ShipFace *ship = getShipFace(player->getShip<VtObject>());
    // Crediting 0 reads the current energy without changing it; crediting the negative of that
    // empties the ship.
    ship->creditEnergy(-ship->creditEnergy(0)); // none left for the bug
    link(client).c2sDeploySpybug();
    EXPECT_TRUE(waitFor(client, "s2cCreditEnergy 35000"));
}

} // namespace

namespace
{

// A small walled room that allows engineering; the floor's inner face lies
// 75 units below the spawn at the origin.
class EngineerRequestLoopback : public ServerLoopback
{
  protected:
    // The wall is centred 100 units from the origin and is 50 wide, so it reaches 25 inwards and
    // its face lies at 75. The last point repeats the first to close the ring.
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Workshop\nSpecials Engineer\nTeam Blue 0 0 1\n"
               "BarrierMaker 50 -100 -100 100 -100 100 100 -100 100 -100 -100\n";
    }
};

TEST_F(EngineerRequestLoopback, TheRequestedEngineerLoadoutComesWithTheNextSpawnAndBuildsATurret)
{
    host();
    TestClient &builder = join("Builder");
    // The watcher keeps the game from suspending during the builder's delay and shows that others
    // see the turret too.
    TestClient &watcher = join("Watcher");
    ClientInfo *player = server->findClientInfo(STE("Builder"));
    ASSERT_TRUE(pump(WaitMs, [&] { return player->getShip<Ship>() != nullptr; }));

    // The loadout waits on deck; a return from a spawn delay brings a new ship with it.
    builder.getConnection()->c2sRequestLoadout(
        LoadoutTracker("Engineer, Shield, Phaser, Bouncer, Triple").toU8Vector());
    // The spawn requests travel unordered: they could overtake it.
    ASSERT_TRUE(pump(WaitMs, [&] { return player->getOnDeckLoadout().hasModule(ModuleEngineer); }));
    // Without a penalty the return is immediate, so no waiting time has to be run down.
    builder.getConnection()->c2sPlayerRequestSpawnDelayed(false);
    ASSERT_TRUE(pump(WaitMs, [&] { return builder.hasLine("s2cPlayerSpawnDelayed 0"); }));
    builder.getConnection()->c2sPlayerSpawnUndelayed();
    ASSERT_TRUE(pump(WaitMs, [&] { return builder.hasLine("s2cPlayerSpawnUndelayed"); }));
    // Fetched only after the return, because the delay took away the earlier ship and the loadout
    // belongs to the new one.
    Ship *ship = player->getShip<Ship>();
    ASSERT_TRUE(ship && !ship->hasExploded());
    EXPECT_TRUE(ship->hasModule(ModuleEngineer));

    builder.moveScript = [](U32)
    {
        Move move;
        // Minus a quarter turn points the ship straight down at the floor, where the turret is to
        // be mounted.
        move.angle = -F32(M_PI / 2);
        return move;
    };
    // The sine ignores full turns, so -90 and 270 degrees both pass; the limit allows about 2.5
    // degrees of error. The server's ship must have turned before the request is sent.
    ASSERT_TRUE(pump(WaitMs, [&] { return std::sin(ship->getActualAngle()) < -0.999f; }));
    // The item is created on the server and added to its game before it is mounted, so the test
    // does not delete it.
    ResourceItem *resource = new ResourceItem();
    resource->addToGame(server.get(), server->getGameObjDatabase());
    resource->mountToShip(ship);

    builder.getConnection()->c2sEngineerDeployObject(EngineerTurret);
    const std::string announcement = "Builder has engineered a turret.";
    EXPECT_TRUE(pump(WaitMs, [&] { return builder.hasLine("s2cEngineerResponseEvent 0"); }));
    EXPECT_TRUE(pump(WaitMs, [&] {
        // Both clients must hold the turret object itself, not just have read the announcement.
        return builder.hasLineWith(announcement) && watcher.hasLineWith(announcement) && builder.hasObjectOfType(TypeNumber::Turret) &&
               watcher.hasObjectOfType(TypeNumber::Turret);
    }));
}

} // namespace
