// A fresh game with the level text parsed into it, and the level-error lines
// the parse logged.
#pragma once

#include "game/LogConsumers.h"
#include "tests/tnl/LogCapture.h"

#include "TestGame.h"

#include <string>

namespace Vyn
{

struct LoadedLevel
{
    explicit LoadedLevel(const std::string &text, const std::string &fileName = "test.level")
    {
        game.parseLevelText(text, game.getGameObjDatabase(), fileName);
    }

    LogCapture errors{LogLevelError};
    TestGame game;
};

} // namespace Vyn
