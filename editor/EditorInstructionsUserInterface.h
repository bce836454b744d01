// The editor's help screen: the basic and advanced command tables, a wall
// being drawn in an 18-frame animation, the scripting console page and,
// when plugins are bound to keys in the INI file, the plugin keys. Key
// names show the user's bindings. Made on first use and kept: the tables
// and the plugin list are read once, when it is made. Main thread only.
#pragma once

#include "client/ui/AbstractInstructionsUserInterface.h"
#include "core/Point.h"
#include "core/Timer.h"

#include <array>
#include <memory>
#include <vector>

namespace Vyn
{

class WallSegmentManager;

class EditorInstructionsUserInterface : public AbstractInstructionsUserInterface
{
  public:
    static constexpr S32 AnimationFrames = 18;
    static constexpr U32 AnimationFrameMs = 1000;
    static constexpr S32 BasePageCount = 4;

    explicit EditorInstructionsUserInterface(UIClientGame *game);
    ~EditorInstructionsUserInterface() override;

    void render() override;
    void idle(U32 timeDelta) override;
    void onActivate() override;
    bool onKeyDown(InputCode code) override;

    S32 getPage() const { return page; }
    S32 getPageCount() const { return pageCount; }
    S32 getAnimationFrame() const { return animationFrame; }
    void nextPage() override;
    void prevPage() override;
    // The wall animation's centre line in canvas coordinates at a frame.
    static std::vector<Point> getWallVertices(S32 frame);
    static const char *getPageTitle(S32 page);
    // The plugin page's lines as built.
    const UI::SymbolStringSet &getPluginSet() const { return pluginSet; }

  private:
    void restartAnimation();
    void renderCommandPage(S32 index);
    void renderWallsPage();
    // The animation's wall, for the frame's centre line.
    void buildWall(const std::vector<Point> &vertices);

    S32 page = 0;
    S32 pageCount = BasePageCount;
    S32 animationFrame = 0;
    Timer animationTimer{AnimationFrameMs};
    S32 controlWidth = 0;
    std::array<UI::SymbolStringSetCollection, 2> commandTables;
    UI::SymbolStringSet wallBullets;
    UI::SymbolStringSet consoleIntro;
    UI::SymbolStringSet pluginSet;
    std::unique_ptr<WallSegmentManager> wallSegments;
    S32 wallFrame = -1; // the frame the wall was built for
};

} // namespace Vyn
