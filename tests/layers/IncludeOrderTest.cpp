/*
 * Tests the layer-order check from two sides: whole file trees written to disk and scanned, and
 * layer lists parsed on their own. A tree case travels from its table row through checkFiles,
 * which writes the files, runs checkTree against one shared list and formats the violations, to a
 * comparison of complete text lines. The list tests leave the disk alone: they ask placeOf where a
 * path belongs, or expect parse to throw.
 */
#include "IncludeOrder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Vyn::IncludeOrder;

namespace
{
namespace fs = std::filesystem;

// Layers run from lowest to highest, and a file may include its own layer and those before it. The
// indented line continues tnl:platform, and the star gives tnl:connection the tnl units that no
// floor names, so tnlGhostConnection lands there.
constexpr const char *SmallList = "tnl:platform tnlLog\n"
                                  "               tnlPlatform  # continued\n"
                                  "tnl:connection *\n"
                                  "core\n"
                                  "scripting/lua\n"
                                  "game\n"
                                  "server\n";

LayerOrder parseList(const std::string &text)
{
    std::istringstream in(text);
    return LayerOrder::parse(in);
}

// Writes the files into a fresh folder and checks it against SmallList.
std::vector<std::string> checkFiles(const std::vector<std::pair<std::string, std::string>> &files)
{
    // The name of a parameterized test contains a slash, as in
    // ReportsEveryIncludeOutOfOrder/DownwardAndBesideIncludesPass, so this root can be two folders
    // deep. create_directories below makes both levels.
    const fs::path root =
        fs::path(testing::TempDir()) /
        ("include_order_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an interrupted run would otherwise be scanned as part of this tree.
    fs::remove_all(root);
    for (const auto &[path, text] : files)
    {
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // checkTree reads it.
        std::ofstream(root / path) << text;
    }
    std::vector<std::string> lines;
    for (const Violation &violation : checkTree(root, parseList(SmallList)))
        lines.push_back(format(violation));
    fs::remove_all(root);
    return lines;
}

struct TreeCase
{
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *title;
    std::vector<std::pair<std::string, std::string>> files;
    // The formatted violations in the order they are reported; empty when the tree keeps the
    // order.
    std::vector<std::string> expected;
};

class IncludeOrderTree : public testing::TestWithParam<TreeCase>
{
};

const TreeCase TreeCases[] = {
    {"UpwardIncludeNamesFileAndLine",
     {{"core/Point.h", "#pragma once\n#include \"tnl/tnlLog.h\"\n  #  include \"game/Game.h\"\n"},
      {"game/Game.h", "#pragma once\n"},
      {"tnl/tnlLog.h", ""}},
     {"core/Point.h:3: includes \"game/Game.h\" of layer game, above its own layer core"}},
    {"DownwardAndBesideIncludesPass",
     {{"game/Game.cpp",
       "#include \"Game.h\"\n#include \"core/Point.h\"\n#include <vector>\n#include \"lua.h\"\n"},
      {"game/Game.h", ""},
      {"core/Point.h", ""}},
     {}},
    {"FloorsOfOneFolderAreLayersToo",
     {{"tnl/tnlLog.cpp", "#include \"tnl/tnlPlatform.h\"\n#include \"tnl/tnlNetConnection.h\"\n"},
      {"tnl/tnlPlatform.h", ""},
      {"tnl/tnlNetConnection.h", "#include \"tnl/tnlLog.h\"\n"},
      {"tnl/tnlLog.h", ""}},
     {"tnl/tnlLog.cpp:2: includes \"tnl/tnlNetConnection.h\" of layer tnl:connection, above its own layer "
      "tnl:platform"}},
    {"TestsIncludeTheirLayerAndBelowOnly",
     {{"tests/game/GameTest.cpp", "#include \"game/Game.h\"\n#include \"tests/core/Fixture.h\"\n"
                                  "#include \"Client.h\"\n#include \"server/Server.h\"\n"},
      {"tests/core/Fixture.h", "#include \"Client.h\"\n"},
      {"tests/game/support/Client.h", "#include \"core/Point.h\"\n"},
      {"tests/tnl/NetTest.cpp", "#include \"tnl/tnlNetConnection.h\"\n"},
      {"tests/scripting/LuaTest.cpp", "#include \"core/Point.h\"\n#include \"game/Game.h\"\n"},
      {"game/Game.h", ""},
      {"core/Point.h", ""},
      {"server/Server.h", ""},
      {"tnl/tnlNetConnection.h", ""}},
     {"tests/core/Fixture.h:1: includes \"Client.h\" of layer game, above its own layer core",
      "tests/game/GameTest.cpp:4: includes \"server/Server.h\" of layer server, above its own layer game",
      "tests/scripting/LuaTest.cpp:2: includes \"game/Game.h\" of layer game, above its own layer "
      "scripting/lua"}},
    {"SourcesNeverIncludeTestsAndBenchIncludesAnything",
     {{"server/Server.cpp", "#include \"tests/core/Fixture.h\"\n"},
      {"tests/core/Fixture.h", ""},
      {"bench/bench_server.cpp", "#include \"server/Server.cpp\"\n#include \"tests/core/Fixture.h\"\n"}},
     {"server/Server.cpp:1: includes the test helper \"tests/core/Fixture.h\""}},
    {"FilesOutsideTheListAreReported",
     {{"client/ClientGame.h", "#include \"game/Game.h\"\n"}, {"tnl/tnlSocket.cpp", ""}, {"game/Game.h", ""}},
     {"client/ClientGame.h: its folder or unit has no place in the layer list"}},
};

TEST_P(IncludeOrderTree, ReportsEveryIncludeOutOfOrder)
{
    // Comparing whole vectors also catches a surplus line or a changed order.
    EXPECT_EQ(checkFiles(GetParam().files), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IncludeOrderTree, testing::ValuesIn(TreeCases),
                         [](const testing::TestParamInfo<TreeCase> &info) { return info.param.title; });

TEST(IncludeOrderList, PlacesFilesByFolderFloorAndUnit)
{
    const LayerOrder order = parseList(SmallList);
    EXPECT_EQ(order.nameOf(order.placeOf("tnl/tnlPlatform.cpp").rank), "tnl:platform");
    EXPECT_EQ(order.nameOf(order.placeOf("tnl/tnlGhostConnection.h").rank), "tnl:connection");
    EXPECT_EQ(order.nameOf(order.placeOf("game/objects/Wall.h").rank), "game");
    // A test folder names no floor, so tests/tnl ranks with the higher one, tnl:connection, and
    // may include both.
    EXPECT_EQ(order.nameOf(order.placeOf("tests/tnl/LogTest.cpp").rank), "tnl:connection");
    EXPECT_TRUE(order.placeOf("tests/tnl/LogTest.cpp").isTest);
    // A tests folder without a layer may include anything, while an unlisted source folder is
    // Unplaced, which checkTree reports.
    EXPECT_EQ(order.placeOf("tests/layers/IncludeOrderTest.cpp").rank, Place::Anything);
    EXPECT_EQ(order.placeOf("editor/Editor.h").rank, Place::Unplaced);
}

TEST(IncludeOrderList, RefusesMalformedLists)
{
    // Each entry breaks one rule. In the last, core separates game from game/ship; the two tnl
    // floors of SmallList are accepted because they are neighbours.
    const char *const malformed[] = {
        "tnl:platform tnlLog\ntnl:stream tnlLog\n", // one unit in two floors
        "tnl\ntnl:platform tnlLog\n",               // whole and in floors
        "core\ncore\n",                             // listed twice
        "  tnlLog\n",                               // continues nothing
        "core Point\n",                             // units of a whole folder
        "tnl:platform\n",                           // a floor without units
        "tnl:a *\ntnl:b *\n",                       // two floors take the rest
        "game\ncore\ngame/ship\n",                  // a top folder on both sides of another
    };
    for (const char *list : malformed)
        EXPECT_THROW(parseList(list), std::runtime_error) << list;
}

} // namespace
