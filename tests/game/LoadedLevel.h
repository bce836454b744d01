// A fresh game with the level text parsed into it, and the level-error lines
// the parse logged.
#pragma once

#include "game/LogConsumers.h"
#include "tests/tnl/LogCapture.h"

#include "TestGame.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The text of a sample level of resources/levels; empty when it cannot be
// read (or the test runs without VANTREL_RESOURCE_DIR).
inline std::string sampleLevelText(const std::string &fileName)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    if (!resources) return "";
    std::ifstream in(std::string(resources) + "/levels/" + fileName);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace Vyn
