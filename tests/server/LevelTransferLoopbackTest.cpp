// Level upload and download through a real server game in this process,
// with headless test clients over 127.0.0.1 under 20% loss and 100 ms of
// latency: what the server saves, adds and plays for an upload, what it
// refuses, getmap with and without its setting, and the parts a client
// takes only when it asked for them.
//
// Bounds: every wait has its own limit of at most 20 s.
#include "config/FolderManager.h"
#include "game/ClientInfo.h"
#include "game/LevelTransfer.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Vyn;
using STE = StringTableEntry;

namespace
{

constexpr U32 WaitMs = 20000;
constexpr const char *Generator = "-- uploaded generator\nlocal unused = 1\n";

class LevelTransferLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nScript ../../x\nTeam Blue 0 0 1\n";
    }

    void SetUp() override
    {
        ServerLoopback::SetUp();
        mSavedFolders = *GameSettings::getFolderManager();
        makeFolder("mine");
        settings->getIniSettings().allowMapUpload = true;
        host({"-loss", "0.2", "-lag", "100", "-levelchangepassword", "l"});
    }

    void TearDown() override
    {
        ServerLoopback::TearDown();
        *GameSettings::getFolderManager() = mSavedFolders;
    }

    // A level of the client's own, with the generator its Script line names beside it.
    std::string writeOwnLevel(const std::string &name, const std::string &scriptLine,
                              const std::string &generatorFile = "")
    {
        if (!generatorFile.empty()) writeText("mine/" + generatorFile, Generator);
        const std::string file = "mine/" + name + ".level";
        writeText(file, "LevelFormat 2\nGameType 10 8\nLevelName " + name + "\n" + scriptLine +
                            "\nTeam Blue 0 0 1\n");
        return path(file);
    }

    // Uploads, keeping the sender's progress readings until all parts are delivered.
    std::vector<F32> upload(TestClient &client, const std::string &levelPath)
    {
        GameConnection &connection = *client.getConnection();
        EXPECT_TRUE(connection.transferLevelFile(levelPath, path("mine")));
        std::vector<F32> progress;
        pump(WaitMs,
             [&]
             {
                 progress.push_back(connection.getTransferProgress());
                 return progress.back() == 0;
             });
        return progress;
    }

    // Ordered calls arrive in order: once getmap's refusal is back, every
    // part sent before it was handled on the server.
    void waitForUploadHandled(TestClient &client)
    {
        settings->getIniSettings().allowGetMap = false;
        const size_t before = client.countLines("error !!! Getmap command is disabled on this server");
        client.getConnection()->requestCurrentLevel();
        EXPECT_TRUE(pump(
            WaitMs, [&]
            { return client.countLines("error !!! Getmap command is disabled on this server") > before; }));
    }

    bool waitFor(TestClient &client, const std::string &line)
    {
        return pump(WaitMs, [&] { return client.hasLine(line); });
    }

    bool exists(const std::string &name) const { return std::filesystem::exists(path(name)); }

    FolderManager mSavedFolders;
};

TEST_F(LevelTransferLoopback, ALevelChangersUploadIsSavedAddedAndPlayedAnotherPlayersOnlySaved)
{
    TestClient &changer = join("Ada");
    TestClient &player = join("Bert");
    server->findClientInfo(STE("Ada"))->setRole(RoleLevelChanger);

    const std::vector<F32> progress =
        upload(changer, writeOwnLevel("My Map!", "Script  old.levelgen 3 4", "old.levelgen"));
    // Under way the sender counts one part more than it delivered: never 0 or 1 before the end.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));

    ASSERT_TRUE(pump(WaitMs, [&] { return server->getCurrentLevelFileName() == "upload_My_Map_.level"; }));
    EXPECT_EQ(fileText("upload_My_Map_.level"),
              "LevelFormat 2\nGameType 10 8\nLevelName My Map!\nScript upload_My_Map_.levelgen 3 4\n"
              "Team Blue 0 0 1\n");
    EXPECT_EQ(fileText("upload_My_Map_.levelgen"), Generator);
    EXPECT_EQ(server->getLevelCount(), 2);
    EXPECT_TRUE(waitFor(changer, "s2cAddLevel \"My Map!\" 0"));
    EXPECT_EQ(player.countLines("s2cAddLevel"), 0u);

    // A player who may not change levels: the files are kept and the level
    // joins the list (level changers hear of it), but the game stays.
    upload(player, writeOwnLevel("Other", "Script \"my old gen.levelgen\" 3 4", "my old gen.levelgen"));
    ASSERT_TRUE(waitFor(player, "error !!! Need level change permission"));
    EXPECT_EQ(
        fileText("upload_Other.level"),
        "LevelFormat 2\nGameType 10 8\nLevelName Other\nScript upload_Other.levelgen 3 4\nTeam Blue 0 0 1\n");
    EXPECT_TRUE(exists("upload_Other.levelgen"));
    EXPECT_EQ(server->getLevelCount(), 3);
    EXPECT_EQ(server->getLevelSource().getLevelFileName(2), "upload_Other.level");
    EXPECT_TRUE(waitFor(changer, "s2cAddLevel \"Other\" 0"));
    EXPECT_EQ(player.countLines("s2cAddLevel"), 0u);
    EXPECT_EQ(server->getCurrentLevelFileName(), "upload_My_Map_.level");
}

TEST_F(LevelTransferLoopback, NamelessUploadsKeepFilesOfTheirOwnAndTheUploadsHaveACap)
{
    TestClient &client = join("Ada");
    for (const char *body : {"# first\n", "# second\n"})
    {
        writeText("mine/nameless.level",
                  std::string("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\n") + body);
        upload(client, path("mine/nameless.level"));
        waitForUploadHandled(client);
    }
    EXPECT_NE(fileText("upload_level1.level").find("# first"), std::string::npos);
    EXPECT_NE(fileText("upload_level2.level").find("# second"), std::string::npos);

    // Uploads that fill their room take no more (a sparse file of that size).
    writeText("upload_big.level", "");
    std::filesystem::resize_file(path("upload_big.level"), MaxUploadFolderBytes);
    upload(client, path("mine/nameless.level"));
    EXPECT_TRUE(waitFor(client, "error !!! Upload failed -- server has no room for more uploads"));
    EXPECT_FALSE(exists("upload_level3.level"));
}

TEST_F(LevelTransferLoopback, GetmapSendsTheCurrentLevelWithoutAScriptFromOutsideAndOnlyWhenAsked)
{
    TestClient &client = join("Ada");
    client.getConnection()->requestCurrentLevel();
    ASSERT_TRUE(waitFor(client, "error !!! Getmap command is disabled on this server"));

    settings->getIniSettings().allowGetMap = true;
    client.getConnection()->requestCurrentLevel();
    ASSERT_TRUE(waitFor(client, "success Level download completed"));
    EXPECT_EQ(fileText("download_Arena.level"), levelText());
    EXPECT_EQ(client.countLines("s2rSendDataParts 2"), 0u);
    EXPECT_FALSE(exists("download_Arena.levelgen"));

    // Parts the client did not ask for arrive and are dropped.
    std::filesystem::remove(path("download_Arena.level"));
    // A connection sends one transfer at a time: the next starts once the
    // last one's parts are all delivered.
    ASSERT_TRUE(pump(
        WaitMs, [&] { return serverConnectionOf("Ada")->transferLevelFile(path("arena.level"), path("")); }));
    ASSERT_TRUE(pump(WaitMs, [&] { return client.countLines("s2rSendDataParts 4") == 2; }));
    EXPECT_FALSE(exists("download_Arena.level"));
    EXPECT_EQ(client.countLines("success Level download completed"), 1u);

    // After a level-folder change the current level still comes from where
    // it was loaded; the client saves into the folder its settings name now.
    GameSettings::getFolderManager()->setLevelDir(path("mine"));
    client.getConnection()->requestCurrentLevel();
    ASSERT_TRUE(pump(WaitMs, [&] { return client.countLines("success Level download completed") == 2; }));
    EXPECT_EQ(fileText("mine/download_Arena.level"), levelText());

    std::filesystem::remove(path("arena.level"));
    client.getConnection()->requestCurrentLevel();
    EXPECT_TRUE(waitFor(client, "error !!! Server Error, unable to download"));
}

TEST_F(LevelTransferLoopback, UploadsTheSettingsRefuseSaveNothing)
{
    TestClient &client = join("Ada");
    server->findClientInfo(STE("Ada"))->setRole(RoleLevelChanger);

    settings->getIniSettings().allowLevelgenUpload = false;
    upload(client, writeOwnLevel("Scripted", "Script old.levelgen", "old.levelgen"));
    ASSERT_TRUE(waitFor(client, "error !!! Server does not allow levelgen upload"));

    // Uploads off, and the player is no admin: the parts are dropped unanswered.
    settings->getIniSettings().allowMapUpload = false;
    upload(client, writeOwnLevel("Plain", ""));
    waitForUploadHandled(client);

    EXPECT_FALSE(exists("upload_Scripted.level"));
    EXPECT_FALSE(exists("upload_Scripted.levelgen"));
    EXPECT_FALSE(exists("upload_Plain.level"));
    EXPECT_EQ(server->getLevelCount(), 1);
    EXPECT_EQ(client.countLines("error"), 2u);

    // An admin may still upload while admin uploads are allowed.
    server->findClientInfo(STE("Ada"))->setRole(RoleAdmin);
    upload(client, path("mine/Plain.level"));
    EXPECT_TRUE(pump(WaitMs, [&] { return server->getCurrentLevelFileName() == "upload_Plain.level"; }));
}

} // namespace
