// libFuzzer: any bytes as a level file through the level reader of a real
// server game, the header written back, and the walls through the editor's
// outline model, under the sanitizers.
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "game/objects/WallSegmentManager.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include "tests/tnl/QuietLogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{
ServerGame &fuzzedGame()
{
    // Made once and kept: a server game per input would be most of the work.
    static ServerGame *game =
        new ServerGame(TNL::Address("IP:127.0.0.1:0"), std::make_shared<GameSettings>(),
                       std::make_shared<FolderLevelSource>(std::vector<std::string>{}, ""), false, true);
    return *game;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAllLogSinks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ServerGame &game = fuzzedGame();
    const std::string text(reinterpret_cast<const char *>(data), size);
    game.resetLevelInfo();
    game.parseLevelText(text, game.getGameObjDatabase(), "fuzz.level");
    if (game.getGameType()) game.toLevelCode();

    GridDatabase editorLevel(std::make_unique<WallSegmentManager>());
    editorLevel.copyFrom(*game.getGameObjDatabase());
    WallSegmentManager::of(&editorLevel)->recomputeAllWallGeometry(&editorLevel);
    game.cleanUp();
    return 0;
}
