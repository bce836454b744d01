// A real level in a server game for the tests of the objects' Lua faces,
// and the table that checks one class's face on one object: the class name
// and parent, the methods' results in order, a refused call, and nil once
// the object has left the game.
#pragma once

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/config/IniTestFiles.h"
#include "tests/lua/binding/LuaTestState.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

struct Read
{
    const char *expression;
    const char *expected;
};

struct FaceCase
{
    U8 typeNumber; // the level object pushed as "obj"
    const char *luaClass;
    const char *parent;
    std::vector<Read> reads; // in order: later ones see the effects of earlier ones;
                             // a method with no results reads as a count of 0
    const char *refused;     // a call with wrong arguments
    const char *refusedText;
};

class LuaFacesFixture : public IniTestFolder
{
  protected:
    class TwoTeams : public LuaAddTarget
    {
      public:
        S32 getTeamCount() const override { return 2; }
    };

    void TearDown() override
    {
        setLuaAddTarget(nullptr);
        IniTestFolder::TearDown();
    }

    void SetUp() override
    {
        IniTestFolder::SetUp();
        setLuaAddTarget(&mTeams);
        writeText("faces.level", levelText());
        auto settings = std::make_shared<GameSettings>();
        settings->readCmdLineParams({"-leveldir", path("")});
        GameSettings::getFolderManager()->resolveLevelDir(*settings);
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"faces.level"}, path(""));
        mServer = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        ASSERT_TRUE(mServer->loadCurrentLevel());
    }

    virtual const char *levelText() const = 0;

    VtObject *firstOfType(U8 typeNumber) const
    {
        Vector<DatabaseObject *> found;
        mServer->getGameObjDatabase()->findObjects(typeNumber, found);
        return found.empty() ? nullptr : static_cast<VtObject *>(found[0]);
    }

    S32 countOfType(U8 typeNumber) const
    {
        Vector<DatabaseObject *> found;
        mServer->getGameObjDatabase()->findObjects(typeNumber, found);
        return S32(found.size());
    }

    // Every case of the table against the first object of its type, then
    // that object removed.
    void runFaces(const std::vector<FaceCase> &cases)
    {
        for (const FaceCase &c : cases)
        {
            VtObject *object = firstOfType(c.typeNumber);
            ASSERT_NE(object, nullptr) << c.luaClass;
            runFace(object, c);
        }
    }

    void runFace(VtObject *object, const FaceCase &c)
    {
        SCOPED_TRACE(c.luaClass);
        LuaTestState lua;
        object->push(lua.get());
        lua_setglobal(lua.get(), "obj");
        EXPECT_EQ(lua.eval(std::string("getmetatable(obj) == ") + c.luaClass + ".metatable"), "true");
        EXPECT_EQ(lua.eval(std::string("getmetatable(") + c.luaClass + ".metatable).__index == " + c.parent +
                           ".metatable"),
                  "true");
        for (const Read &read : c.reads)
            EXPECT_EQ(lua.eval(read.expression), read.expected) << read.expression;
        {
            LogCapture errors(TNL::LogError);
            const std::string error = lua.run(c.refused);
            EXPECT_NE(error.find(c.refusedText), std::string::npos) << error;
        }
        object->deleteObject();
        mServer->processDeleteList(1);
        EXPECT_EQ(lua.eval("obj:getPos()"), "nil");
    }

    TwoTeams mTeams;
    std::unique_ptr<ServerGame> mServer;
};

} // namespace Vyn
