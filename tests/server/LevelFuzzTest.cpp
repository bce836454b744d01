// Mutated level files through the level reader of a real server game, their
// walls through the wall outline model and the level through the navigation
// zones' builder, under the sanitizers. Nothing may crash, hang or leak,
// whatever the file holds.
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/GridDatabase.h"
#include "game/LogConsumers.h"
#include "game/objects/WallSegmentManager.h"
#include "scripting/navigation/BotNavMeshZone.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 Seeds[] = {1, 2, 3, 17, 4242};
constexpr U32 ZoneSeeds[] = {5, 6, 7};
constexpr S32 ZoneMutantsPerSeed = 30;
constexpr S32 MutantsPerSeed = 60;
constexpr S32 MaxEditsPerMutant = 12;

// Words that stress readers: not numbers, out of range, too long.
const char *const OddWords[] = {"nan",      "-inf", "1e39",  "-1e38", "99999999999999", "0x10",
                                "",         "\"",   "!",     "!-5",   "BarrierMaker",   "PolyWall",
                                "GameType", "#",    "\"a b", "1e-45"};

class Mutator
{
  public:
    explicit Mutator(U32 seed) : mRandom(seed) {}

    std::string mutate(std::string text)
    {
        const S32 edits = 1 + pick(MaxEditsPerMutant);
        for (S32 i = 0; i < edits; i++)
        {
            switch (pick(7))
            {
            case 0:
                flipByte(text);
                break;
            case 1:
                insertBinary(text);
                break;
            case 2:
                eraseRange(text);
                break;
            case 3:
                duplicateLine(text);
                break;
            case 4:
                insertWord(text);
                break;
            case 5:
                appendManyVertices(text);
                break;
            default:
                dropFinalNewline(text);
                break;
            }
        }
        return text;
    }

  private:
    S32 pick(S32 count) { return S32(mRandom() % U32(count)); }
    size_t position(const std::string &text) { return text.empty() ? 0 : size_t(pick(S32(text.size()))); }

    void flipByte(std::string &text)
    {
        if (!text.empty()) text[position(text)] ^= char(1 << pick(8));
    }
    void insertBinary(std::string &text)
    {
        std::string junk;
        for (S32 i = pick(16); i >= 0; i--)
            junk += char(pick(256));
        text.insert(position(text), junk);
    }
    void eraseRange(std::string &text)
    {
        const size_t at = position(text);
        text.erase(at, size_t(pick(40)));
    }
    void duplicateLine(std::string &text)
    {
        const size_t at = text.rfind('\n', position(text));
        const size_t start = at == std::string::npos ? 0 : at + 1;
        const size_t end = text.find('\n', start);
        text.insert(start,
                    text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1));
    }
    void insertWord(std::string &text)
    {
        text.insert(position(text), std::string(" ") + OddWords[pick(S32(std::size(OddWords)))] + " ");
    }
    void appendManyVertices(std::string &text)
    {
        std::string line = pick(2) ? "PolyWall" : "BarrierMaker 40";
        for (S32 i = 0; i < 3000; i++)
            line += " " + std::to_string(pick(20000) - 10000);
        text += line + "\n";
    }
    void dropFinalNewline(std::string &text)
    {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
    }

    std::mt19937 mRandom;
};

std::vector<std::string> seedLevels()
{
    std::vector<std::string> levels = {readFile(std::string(VANTREL_GAME_TEST_DATA) + "/walls.level"),
                                       // Mines and spy bugs, the shots that levels place.
                                       "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nMine 10 20\n"
                                       "Mine!4 -300 40\nSpyBug 0 100 100\nSpyBug -1 -200 50\nSpyBug 1 5\n"};
    // The sample levels, when the test runs with the resource folder known.
    if (const char *resources = std::getenv("VANTREL_RESOURCE_DIR"))
        for (const char *name : {"arena.level", "crossroads.level", "twin_halls.level", "gofast_yard.level"})
            levels.push_back(readFile(std::string(resources) + "/levels/" + name));
    return levels;
}

// Reads mutants of the seed levels, mutantsPerSeed per seed, into one server
// game and hands it to check after each; the level is cleaned up between.
template <size_t SeedCount>
void forEachMutant(const U32 (&seeds)[SeedCount], S32 mutantsPerSeed, const std::function<void(ServerGame &)> &check)
{
    const std::vector<std::string> levels = seedLevels();
    for (const std::string &level : levels)
        ASSERT_FALSE(level.empty());

    auto settings = std::make_shared<GameSettings>();
    auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{}, "");
    ServerGame game(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);

    for (U32 seed : seeds)
    {
        Mutator mutator(seed);
        for (S32 i = 0; i < mutantsPerSeed; i++)
        {
            const std::string text = mutator.mutate(levels[size_t(i) % levels.size()]);
            game.resetLevelInfo();
            game.parseLevelText(text, game.getGameObjDatabase(), "fuzz.level");
            check(game);
            game.cleanUp();
        }
    }
}

TEST(LevelFuzz, MutatedLevelsNeverBreakTheReaderOrTheWallModel)
{
    forEachMutant(Seeds, MutantsPerSeed, [](ServerGame &game) {
        // Whatever was read writes back as a header when a game type exists.
        if (game.getGameType())
        {
            EXPECT_FALSE(game.toLevelCode().empty());
        }

        // The editor's view of the same walls: copies in a database with the
        // outline model.
        GridDatabase editorLevel(std::make_unique<WallSegmentManager>());
        editorLevel.copyFrom(*game.getGameObjDatabase());
        WallSegmentManager::of(&editorLevel)->recomputeAllWallGeometry(&editorLevel);
    });
}

TEST(LevelFuzz, MutatedLevelsGiveZonesOrACleanRefusal)
{
    forEachMutant(ZoneSeeds, ZoneMutantsPerSeed, [](ServerGame &game) {
        game.computeWorldObjectExtents();
        game.buildBotZones();
        const BotZoneList &zones = getBotZoneList();
        ASSERT_LE(zones.size(), MaxZoneCount);
        for (S32 id = 0; id < zones.size(); id++)
            ASSERT_EQ(zones[id]->getZoneId(), id);
    });
}

} // namespace
