// The level editor in the client's own window under Xvfb, for the editor's
// screens: a level of one wall and no spawn point opened from the main menu
// in a level folder of its own, the editor's menu, its message box, and a
// stand-in level database on 127.0.0.1 for uploads.
#pragma once

#include "ClientWindowFixture.h"
#include "LevelDatabaseStandIn.h"

#include "client/LevelDatabaseJobs.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/SymbolShape.h"
#include "config/FolderManager.h"
#include "editor/EditorMenuUserInterface.h"
#include "editor/EditorUserInterface.h"
#include "game/ClientInfo.h"
#include "server/ServerGame.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Vyn::TestSupport
{

constexpr int UploadLimitMs = 20000;

// A wall across the middle and no spawn point.
constexpr const char *NoSpawnLevel = "GameType 10 8\n"
                                     "LevelName Menu Fixture\n"
                                     "GridSize 1\n"
                                     "Team Blue 0 0 1\n"
                                     "BarrierMaker 80 -400 0 400 0\n";

class EditorWindowFixture : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        registerEditorScreen(manager());
        levelDir = scratchDir() + "/levels";
        std::filesystem::create_directories(levelDir);
        std::ofstream(levelDir + "/menu.level") << NoSpawnLevel;
        savedLevelDir = GameSettings::getFolderManager()->getLevelDir();
        GameSettings::getFolderManager()->setLevelDir(levelDir);
        MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
        manager().activate<MainMenuUserInterface>();
        openEditorFromMainMenu("menu");
        ASSERT_EQ(manager().getCurrentScreen(), editor());
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitForLevelDatabaseJobs());
        ::unsetenv("VANTREL_LEVEL_DATABASE");
        if (gServerGame)
        {
            delete gServerGame;
            gServerGame = nullptr;
        }
        GameSettings::getFolderManager()->setLevelDir(savedLevelDir);
        ClientWindowFixture::TearDown();
    }

    UIManager &manager() { return *game->getUIManager(); }
    EditorUserInterface *editor() { return manager().getScreen<EditorUserInterface>(); }
    EditorMenuUserInterface *menu() { return manager().getScreen<EditorMenuUserInterface>(); }
    EditorModel &model() { return editor()->getModel(); }
    ErrorMessageUserInterface *box() { return manager().getErrorMessageUserInterface(); }

    void openMenu()
    {
        manager().activate<EditorMenuUserInterface>();
        ASSERT_EQ(manager().getCurrentScreen(), menu());
    }

    std::vector<std::string> menuLabels()
    {
        std::vector<std::string> labels;
        for (S32 i = 0; i < menu()->getMenuItemCount(); i++)
            labels.push_back(menu()->getMenuItem(i)->getLabel());
        return labels;
    }

    // The text pieces of a rich-text line, without its key caps and icons.
    static std::string textOf(const UI::SymbolString &line)
    {
        std::string text;
        for (const UI::SymbolShapePtr &symbol : line.getSymbols())
            if (const auto *piece = dynamic_cast<const UI::SymbolText *>(symbol.get())) text += piece->getText();
        return text;
    }
    static std::string textOf(const UI::SymbolStringPtr &line) { return line ? textOf(*line) : ""; }
    std::string boxTitle() { return textOf(box()->getTitle()); }
    std::string boxText()
    {
        std::string text;
        for (S32 i = 0; i < box()->getLineCount(); i++)
            text += textOf(box()->getLine(i)) + "\n";
        return text;
    }

    void changeLevel()
    {
        model().saveUndoState(false);
        model().setNeedsSave(true);
    }

    void logIn() { game->getLocalClientInfo()->setAuthenticated(true, 0, 0); }

    // U on the menu, then the result queue until the quit lock goes.
    bool upload()
    {
        openMenu();
        tapKey(SDLK_u);
        return waitForUploadResult();
    }

    bool waitForUploadResult()
    {
        for (int waited = 0; waited < UploadLimitMs; waited += 10)
        {
            LevelDatabaseResultQueue::runPending();
            if (!editor()->isQuitLocked()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string levelDir;
    std::string savedLevelDir;
    LevelDatabaseStandIn standIn;
};

} // namespace Vyn::TestSupport
