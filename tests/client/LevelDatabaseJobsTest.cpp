// The level-database jobs in a hosted game against the stand-in level
// database on 127.0.0.1: /dlmap's requests, files, lines and the server's
// new level; the refusals that send nothing; the result queue's order.
//
// Bounds: each job is awaited at most 20 s.
#include "tests/server/ServerLoopback.h"

#include "LevelDatabaseStandIn.h"

#include "client/ChatCommands.h"
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/LevelDatabaseJobs.h"
#include "client/ui/UIManager.h"
#include "core/FileUtils.h"
#include "game/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace Vyn;

namespace
{

// Drives the /dlmap chat command from a client game joined to an in-process server, with scripted
// HTTP replies in place of the web. The fixture sets the database address in the environment,
// hosts, joins and clears the message area. A test then scripts replies by path, runs a command,
// pumps both games until an expected line shows, and compares the shown lines, the saved files and
// the raw requests. Jobs run beside the games and hand their lines over through a result queue, so
// teardown waits for them before it destroys the client game.
constexpr U32 JobLimitMs = 20000;
// The LevelName line is what the server reports after loading the file, hence "Seven" in the
// checks; the saved file must match this text byte for byte.
constexpr const char *SevenText = "LevelFormat 2\nGameType 10 8\nLevelName Seven\nTeam Blue 0 0 1\n";

class LevelDatabaseJobs : public ServerLoopback
{
  protected:
    void SetUp() override
    {
        ServerLoopback::SetUp();
        ::setenv("VANTREL_LEVEL_DATABASE", standIn.host().c_str(), 1);
        host();
        gServerGame = server.get();
        settings->setLoginCredentials("Host", "", false);
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        game->joinLocalGame(server->getNetInterface());
        // A fatal failure here makes gtest skip the test body, so no test runs on a client that
        // has not joined.
        ASSERT_TRUE(pumpWithGame([&] { return game->getLocalRemoteClientInfo() != nullptr; }));
        // Tests compare the whole message list, so lines left over from joining must go.
        game->getGameUserInterface()->getMessageArea().clear();
    }

    void TearDown() override
    {
        // Must come before the client game is destroyed, since a job posts its lines with a
        // pointer to that game.
        EXPECT_TRUE(waitForLevelDatabaseJobs());
        ::unsetenv("VANTREL_LEVEL_DATABASE");
        gServerGame = nullptr;
        // Does nothing after the queue test, which has already destroyed the game.
        game.reset();
        ServerLoopback::TearDown();
    }

    bool pumpWithGame(const std::function<bool()> &done)
    {
        return pumpGames({server.get(), game.get()}, JobLimitMs, done);
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (const auto &line : game->getGameUserInterface()->getMessageArea().getLines())
            texts.push_back(line.text);
        return texts;
    }

    // Matches a whole line, not a part of one, so an expected text must include even its trailing
    // space.
    bool shows(const std::string &text) const
    {
        const auto shown = lines();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }

    // Runs the command line and pumps until the line shows.
    void runUntil(const std::string &command, const std::string &last)
    {
        // Without this, the same line left by an earlier command would end the wait at once.
        game->getGameUserInterface()->getMessageArea().clear();
        dispatchChatCommand(*game, command);
        EXPECT_TRUE(pumpWithGame([&] { return shows(last); })) << command << " never showed " << last;
    }

    // Scripting both paths matters even when the level reply fails: a generator request that
    // should not happen would still be answered and logged, and so upset the request counts.
    void scriptLevel(const std::string &id, const StandInReply &level, const StandInReply &levelGen)
    {
        standIn.script("/cindral/levels/raw/" + id, level);
        standIn.script("/cindral/levels/raw/" + id + "/levelgen", levelGen);
    }

    LevelDatabaseStandIn standIn;
    std::unique_ptr<ClientGame> game;
};

TEST_F(LevelDatabaseJobs, DlmapSavesTheLevelAndItsGeneratorAndTheServerListsIt)
{
    // The generator's first line names its file. "-- ../x.levelgen" is reduced to x.levelgen, and
    // that line with its CRLF is left out of the saved script.
    scriptLevel("7", StandInReply::answer(200, SevenText),
                StandInReply::answer(200, "-- ../x.levelgen\r\nlevelgen:addItem()\n"));
    // Also the index of the new level, which is appended at the end of the list.
    const S32 levelsBefore = server->getLevelCount();
    runUntil("/dlmap 7", "Saved to x.levelgen");

    const std::vector<std::string> requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "GET /cindral/levels/raw/7 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(requests[1], "GET /cindral/levels/raw/7/levelgen HTTP/1.0\r\n\r\n");
    // The host changes levels: it hears of the new one, from the server.
    EXPECT_TRUE(pumpWithGame([&] { return shows("Level Seven added to server"); }));
    std::vector<std::string> ownLines = lines();
    // The server's message may land anywhere among the job's own lines, so it is removed before
    // their order is compared.
    std::erase(ownLines, "Level Seven added to server");
    EXPECT_EQ(ownLines, (std::vector<std::string>{"Downloading 7", "Saved to db_7.level", "Saved to x.levelgen"}));
    EXPECT_EQ(fileText("db_7.level"), SevenText);
    EXPECT_EQ(fileText("x.levelgen"), "levelgen:addItem()\n");
    ASSERT_EQ(server->getLevelCount(), levelsBefore + 1);
    EXPECT_EQ(std::string(server->getLevelNameAt(levelsBefore).getString()), "Seven");
}

TEST_F(LevelDatabaseJobs, GeneratorNamesStayInTheLevelsFolderAndNeverReplaceAFile)
{
    writeText("kept.levelgen", "old");
    // In turn: an empty reply means no generator; an absolute path loses its folders; "ab" yields
    // an empty name; ".." cannot be written; an existing file is refused.
    const struct
    {
        const char *id;
        std::string reply;
        std::string line; // the last line shown
        const char *file; // what it saved, or nothing
    } cases[] = {
        {"10", "", "Saved to db_10.level", nullptr},
        {"11", "-- /abs/folder/y.levelgen\r\nscript", "Saved to y.levelgen", "y.levelgen"},
        {"12", "ab\r\nscript", "!!! Could not write to ", nullptr},
        {"13", "-- ..\r\nscript", "!!! Could not write to ..", nullptr},
        {"14", "-- kept.levelgen\r\nnew", "!!! Already have a file called " + path("kept.levelgen") +
                                              " on the server.  Download aborted.", nullptr},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.id);
        scriptLevel(c.id, StandInReply::answer(200, SevenText), StandInReply::answer(200, c.reply));
        runUntil(std::string("/dlmap ") + c.id, c.line);
        // The wait only proves that the line appeared somewhere; this proves that nothing followed
        // it.
        EXPECT_EQ(lines().back(), c.line);
        EXPECT_EQ(fileText(std::string("db_") + c.id + ".level"), SevenText); // the level is kept
        if (c.file) { EXPECT_EQ(fileText(c.file), "script"); }
    }
    EXPECT_EQ(fileText("kept.levelgen"), "old");
    // Nothing else, no temporary files.
    EXPECT_EQ(names(), (std::vector<std::string>{"arena.level", "db_10.level", "db_11.level", "db_12.level",
                                                 "db_13.level", "db_14.level", "kept.levelgen", "y.levelgen"}));
}

TEST_F(LevelDatabaseJobs, FailedExchangesWriteNothing)
{
    writeText("db_8.level", "old level");
    // Being on the skip list lets the download proceed although the file exists; without the entry
    // it would be refused, as for id 5 in the next test. The entry is gone afterwards even though
    // the download fails.
    settings->addLevelToSkipList("db_8.level");
    // The cut reply announces 114 bytes but sends 14, so the job must notice the short body and
    // leave the old file alone.
    scriptLevel("8", StandInReply::cut("LevelName Half"), StandInReply::answer(200));
    runUntil("/dlmap 8", "!!! Error connecting to server");
    EXPECT_EQ(fileText("db_8.level"), "old level");
    EXPECT_FALSE(settings->isLevelOnSkipList("db_8.level"));
    EXPECT_FALSE(shows("Saved to db_8.level"));

    scriptLevel("9", StandInReply::answer(404), StandInReply::answer(200));
    runUntil("/dlmap 9", "!!! Server returned an error: 404");
    EXPECT_FALSE(fileExists(path("db_9.level")));

    // A saved level whose generator fails keeps the level.
    scriptLevel("15", StandInReply::answer(200, SevenText), StandInReply::answer(500));
    runUntil("/dlmap 15", "!!! Server returned an error: 500");
    EXPECT_EQ(fileText("db_15.level"), SevenText);
    // One request each for 8 and 9, whose failed levels stop the job before the generator, and two
    // for 15.
    EXPECT_EQ(standIn.requests().size(), 4u);
}

TEST_F(LevelDatabaseJobs, RefusedDownloadsSendNothing)
{
    writeText("db_5.level", "mine");
    const struct
    {
        std::string command;
        std::string line;
    } cases[] = {
        {"/dlmap ../x", "!!! Invalid level id"},
        {"/dlmap 7%20HTTP", "!!! Invalid level id"},
        {"/dlmap 5", "!!! Already have a file called " + path("db_5.level") + " on the server.  Download aborted."},
    };
    for (const auto &c : cases)
    {
        game->getGameUserInterface()->getMessageArea().clear();
        dispatchChatCommand(*game, c.command);
        // Checked without pumping: a refusal shows its single line during the dispatch itself,
        // with no "Downloading" line before it.
        EXPECT_EQ(lines(), std::vector<std::string>{c.line}) << c.command;
    }
    EXPECT_EQ(fileText("db_5.level"), "mine");

    // No configured address: the job fails without a request.
    ::unsetenv("VANTREL_LEVEL_DATABASE");
    runUntil("/dlmap 6", "!!! Error connecting to server");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Downloading 6", "!!! Error connecting to server"}));
    // Covers the whole test, the three refusals included.
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(LevelDatabaseJobs, WorkerLinesShowInPostingOrderAtTheNextIdleStep)
{
    std::thread worker([this] {
        for (int i = 0; i < 5; i++)
            LevelDatabaseResultQueue::postSuccessLine(game.get(), "line " + std::to_string(i));
        // The format specifiers must come out verbatim, which shows the text is not used as a
        // format string.
        LevelDatabaseResultQueue::postErrorLine(game.get(), "%s%n last");
    });
    worker.join();
    // Posting alone shows nothing, even with the worker finished; the lines appear when the game
    // idles on its own thread.
    EXPECT_TRUE(lines().empty());
    game->idle(1);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4", "%s%n last"}));

    // A line for a client game that has gone is dropped.
    ClientGame *gone = game.get();
    // Queued while the game still exists and run after it is destroyed, so the queue must not
    // touch the stale pointer. With no game left to idle, the queue is run directly.
    LevelDatabaseResultQueue::postSuccessLine(gone, "late");
    game.reset();
    LevelDatabaseResultQueue::runPending();
}

} // namespace
