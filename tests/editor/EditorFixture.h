// An editor model over a level file written into a fresh folder, on a test
// game of the client side.
#pragma once

#include "editor/EditorModel.h"
#include "game/objects/VtObject.h"
#include "tests/game/TestGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Vyn
{

class EditorFixture
{
  public:
    // Loads the text as "test.level"; with a null text no file is written.
    explicit EditorFixture(const char *levelText, const char *fileName = "test")
    {
        namespace fs = std::filesystem;
        folder = (fs::path(testing::TempDir()) /
                  ("editor_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())))
                     .string();
        fs::remove_all(folder);
        fs::create_directories(folder);
        model.setLevelFileName(fileName);
        if (levelText) std::ofstream(fs::path(folder) / model.getLevelFileName()) << levelText;
        fileRead = model.loadLevel(folder);
    }
    ~EditorFixture() { std::filesystem::remove_all(folder); }

    // The first object of the type in the live level, or null.
    VtObject *first(U8 typeNumber) const
    {
        for (DatabaseObject *object : *model.getLevelDatabase()->getObjectList())
            if (object->getObjectTypeNumber() == typeNumber) return static_cast<VtObject *>(object);
        return nullptr;
    }

    S32 count(U8 typeNumber) const
    {
        S32 n = 0;
        for (DatabaseObject *object : *model.getLevelDatabase()->getObjectList())
            n += object->getObjectTypeNumber() == typeNumber;
        return n;
    }

    std::string folder;
    TestGame game{false};
    EditorModel model{game};
    bool fileRead = false;
};

} // namespace Vyn
