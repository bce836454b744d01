// The editor's screen in the client's own window under Xvfb, reached from
// the main menu on a small fixture level in the test's scratch folder.
#pragma once

#include "ClientWindowFixture.h"
#include "support/GoldenImage.h"
#include "support/TextDrawRecorder.h"

#include "client/MainMenuUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "config/FolderManager.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "editor/EditorTeam.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/ObjType.h"
#include "media/VideoSystem.h"
#include "server/ServerGame.h"

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace Vyn::TestSupport
{

// Two walls, a turret on the lower one, a resource item and no spawn.
constexpr const char *FixtureLevel = "GameType 10 8\n"
                                     "LevelName Fixture\n"
                                     "GridSize 1\n"
                                     "Team Blue 0 0 1\n"
                                     "BarrierMaker 40 -400 200 400 200\n"
                                     "BarrierMaker 40 -400 -200 -400 200\n"
                                     "Turret 0 0 180\n"
                                     "ResourceItem 150 -50\n";

class EditorScreen : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        registerEditorScreen(manager());
        std::ofstream(scratchDir() + "/fixture.level") << FixtureLevel;
        savedLevelDir = GameSettings::getFolderManager()->getLevelDir();
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
        manager().activate<MainMenuUserInterface>();
    }

    void TearDown() override
    {
        InputCodeManager::resetStates();
        GameSettings::getFolderManager()->setLevelDir(savedLevelDir);
        ClientWindowFixture::TearDown();
    }

    UIManager &manager() { return *game->getUIManager(); }
    EditorUserInterface *editor()
    {
        return static_cast<EditorUserInterface *>(manager().getScreen(screenKeyOf<EditorUserInterface>()));
    }
    EditorModel &model() { return editor()->getModel(); }
    template <class Screen> bool isCurrent()
    {
        return manager().getCurrentScreen() == manager().getScreen<Screen>();
    }

    // The main menu's LEVEL EDITOR item on the fixture level.
    void openFixture()
    {
        openEditorFromMainMenu("fixture");
        ASSERT_EQ(manager().getCurrentScreen(), editor());
    }

    // A level of the text saved as name.level and opened like the fixture.
    void openLevel(const std::string &name, const char *text)
    {
        std::ofstream(scratchDir() + "/" + name + ".level") << text;
        openEditorFromMainMenu(name);
        ASSERT_EQ(manager().getCurrentScreen(), editor());
    }

    // Modifiers held (left Shift, Ctrl, Alt as SDL keys), the key tapped,
    // the modifiers released, as the window system sends them.
    void press(SDL_Keycode key, std::initializer_list<SDL_Keycode> modifiers = {})
    {
        Uint16 mod = KMOD_NONE;
        for (SDL_Keycode modifier : modifiers)
        {
            mod |= modifier == SDLK_LSHIFT ? KMOD_LSHIFT : modifier == SDLK_LCTRL ? KMOD_LCTRL : KMOD_LALT;
            push(makeKey(SDL_KEYDOWN, modifier, mod));
        }
        tapKey(key, mod);
        for (SDL_Keycode modifier : modifiers)
            push(makeKey(SDL_KEYUP, modifier, KMOD_NONE));
        pumpEvents();
    }
    void keyDown(SDL_Keycode key)
    {
        push(makeKey(SDL_KEYDOWN, key));
        pumpEvents();
    }
    void keyUp(SDL_Keycode key)
    {
        push(makeKey(SDL_KEYUP, key));
        pumpEvents();
    }
    // A move is handled once a frame: each starts a new frame.
    void moveMouse(const Point &to)
    {
        drawFrame();
        push(makeMouseMotion(S32(to.x), S32(to.y)));
        pumpEvents();
    }
    void mouseButton(Uint8 button, bool down, const Point &at)
    {
        push(makeMouseButton(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, button, S32(at.x), S32(at.y)));
        pumpEvents();
    }
    void click(Uint8 button, const Point &at)
    {
        moveMouse(at);
        mouseButton(button, true, at);
        mouseButton(button, false, at);
    }

    // Draws one frame (the editor's screen as the main loop draws it) and
    // reads it back.
    Image frame()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        return readWindow();
    }

    // The pixel at a canvas point (the windowed canvas is the drawable).
    static const U8 *pixelAt(const Image &image, const Point &canvas)
    {
        return image.pixel(S32(canvas.x), S32(canvas.y));
    }

    // Counts the pixels of the rectangle that are near the colour.
    static S32 countNear(const Image &image, S32 x1, S32 y1, S32 x2, S32 y2, U8 r, U8 g, U8 b)
    {
        S32 count = 0;
        for (S32 y = y1; y < y2; y++)
            for (S32 x = x1; x < x2; x++)
            {
                const U8 *p = pixelAt(image, Point(F32(x), F32(y)));
                count += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
            }
        return count;
    }

    S32 countOfType(U8 typeNumber)
    {
        S32 n = 0;
        for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
            n += object->getObjectTypeNumber() == typeNumber;
        return n;
    }

    static bool anyDrawnContains(const TextDrawRecorder &recorder, const std::string &part)
    {
        for (const DrawnText &text : recorder.drawn)
            if (text.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::string savedLevelDir;
};

} // namespace Vyn::TestSupport
