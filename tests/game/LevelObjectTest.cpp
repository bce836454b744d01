// Object lines of level text: only level-object classes are created, read,
// given their level id and added to the game.
#include "TestGame.h"
#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/LogConsumers.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/objects/PointObject.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlNetConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vyn
{

// A network object class that is not a level object; counts constructions.
class CountedNetObject : public TNL::NetObject
{
  public:
    TNL_DECLARE_CLASS(CountedNetObject);
    CountedNetObject() { constructed++; }
    // Nothing sets this back to 0, so a test that constructs one of these objects would break the
    // check for 0 in any test that runs later in the same process.
    static inline S32 constructed = 0;
};
// Makes the class known to TNL by name. Without this the level line would be refused merely
// because no such class exists, and the test would prove little.
TNL_IMPLEMENT_NETOBJECT(CountedNetObject);

// A level object placed by its x and y words.
class LevelMarker : public PointObject
{
  public:
    TNL_DECLARE_CLASS(LevelMarker);
    // The type number is what LoadedLevel::marker searches for, and the 5 is how far the object
    // reaches from its centre in the world extents checked below.
    LevelMarker() : PointObject(5) { setObjectTypeNumber(TypeNumber::TestItem); }

    // The arguments start after the class word, so argv[0] is x. Returning false makes the loader
    // log the line as invalid and leave the object out of the game.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override
    {
        if (argc < 2) return false;
        setPos(Point(Vyn::stof(argv[0]), Vyn::stof(argv[1])) * game->getLegacyGridSize());
        return true;
    }
};
TNL_IMPLEMENT_NETOBJECT(LevelMarker);
// This registration, on top of the one for TNL, is what lets a level line create the class.
VYN_LEVEL_OBJECT_CLASS(LevelMarker);

} // namespace Vyn

using namespace Vyn;

namespace
{

constexpr const char *LevelFile = "objects.level";

// The log capture is declared before the game, so it is already listening when the game is built
// and parses the text, and it stops only after the game is destroyed.
struct LoadedLevel
{
    explicit LoadedLevel(const std::string &text, bool isServer = true) : game(isServer)
    {
        game.parseLevelText(text, game.getGameObjDatabase(), LevelFile);
    }

    // Gives null past the last marker. The cast holds because markers are the only objects of this
    // type number that these levels create.
    LevelMarker *marker(S32 index) const
    {
        Vector<DatabaseObject *> found;
        game.getGameObjDatabase()->findObjects(TypeNumber::TestItem, found);
        return index < found.size() ? static_cast<LevelMarker *>(found[index]) : nullptr;
    }

    LogCapture errors{LogLevelError};
    TestGame game;
};

// A level text can name any class, so a name known to TNL must not be enough: a plain network
// object, a connection and an RPC event are all refused as unknown. The second GameType gets an
// error of its own.
TEST(LevelObjects, OnlyLevelObjectClassesAreEverConstructed)
{
    LoadedLevel level("LevelFormat 2\nGameType\n"
                      "CountedNetObject 1 2\n"
                      "NetConnection 1 2\n"
                      "RPC_GhostConnection_rpcStartGhosting 1\n"
                      "GameType 1 2\n");
    EXPECT_EQ(CountedNetObject::constructed, 0);
    const std::string file = " in level \"objects.level\"";
    EXPECT_EQ(level.errors.lines, (std::vector<std::string>{
                                      "Unknown object type \"CountedNetObject\"" + file,
                                      "Unknown object type \"NetConnection\"" + file,
                                      "Unknown object type \"RPC_GhostConnection_rpcStartGhosting\"" + file,
                                      "Duplicate GameType is not allowed",
                                  }));
    EXPECT_EQ(level.game.getGameObjDatabase()->getObjectCount(), 0);

    // Records of other kinds cannot be registered as level objects.
    EXPECT_FALSE(LevelObjectClasses::add(&TNL::NetConnection::sNetClassRep));
    EXPECT_EQ(LevelObjectClasses::find("NetConnection"), nullptr);
    EXPECT_NE(LevelObjectClasses::find("LevelMarker"), nullptr);
}

// There is no LevelFormat line, so GridSize is accepted and doubles the coordinates. The marker
// with a single coordinate is refused, which leaves two objects. The error for HuntersFlagItem
// names FlagItem, as the class word is replaced before the lookup.
TEST(LevelObjects, ObjectLinesCreateReadAndAddTheirObjects)
{
    LoadedLevel level("GameType\nGridSize 2\nLevelMarker!17 10 20\nLevelMarker 30 40\nLevelMarker 5\n"
                      "HuntersFlagItem 1 1\n");
    EXPECT_EQ(level.errors.lines,
              (std::vector<std::string>{
                  "Invalid arguments in object \"LevelMarker\" in level \"objects.level\"",
                  "Unknown object type \"FlagItem\" in level \"objects.level\"",
              }));
    ASSERT_NE(level.marker(1), nullptr);
    EXPECT_EQ(level.marker(2), nullptr);

    LevelMarker *first = level.marker(0);
    EXPECT_EQ(first->getUserAssignedId(), 17);
    EXPECT_LT(level.marker(1)->getUserAssignedId(), 0) << "no id in the line: an automatic one";
    EXPECT_EQ(first->getPos(), Point(20, 40)) << "coordinates times the grid size";
    EXPECT_EQ(first->getGame<Game>(), &level.game);
    EXPECT_FALSE(first->isGhost());
    EXPECT_EQ(level.game.getObjectsAdded(), 2u);
    // The centres are (20, 40) and (60, 80); 5 more on each side gives 15, 35 to 65, 85.
    EXPECT_EQ(level.game.getWorldExtents(), Rect(15, 35, 65, 85));
}

// The same line read by a game that is not a server has to give an object marked as a ghost.
TEST(LevelObjects, ClientObjectsAreGhostCopies)
{
    LoadedLevel level("GameType\nLevelMarker 1 2\n", false);
    ASSERT_NE(level.marker(0), nullptr);
    EXPECT_TRUE(level.marker(0)->isGhost());
}

} // namespace
